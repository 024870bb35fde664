// The work folder that runs of one user share in a target folder: made
// private, a folder of each run's own inside, removed by the last run out
// when empty, and what a killed run left there taken away by its record.
#include "platform/held_files/work_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <set>

#include "platform/held_files/leftovers.h"
#include "testsupport/other_runs.h"
#include "testsupport/temp_dir.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;
using testsupport::namesIn;
using testsupport::TempDir;
using Names = std::set<std::string>;


TEST(WorkFolder, IsMadePrivateAndGoesWithTheLastRunWhenEmpty) {
  TempDir dir;
  const fs::path path = dir / userFolderName(".work");
  std::optional<WorkFolder> first(std::in_place, path);
  struct stat status {};
  ASSERT_EQ(0, ::lstat(path.c_str(), &status));
  EXPECT_EQ(0700u, status.st_mode & 07777);
  {
    const WorkFolder second(path);
  }
  EXPECT_TRUE(fs::is_directory(path)) << "the first run still uses it";
  std::ofstream(path / "kept") << "a file";
  first.reset();
  EXPECT_TRUE(fs::exists(path / "kept")) << "a folder that is not empty stays";

  fs::remove(path / "kept");
  { const WorkFolder last(path); }
  EXPECT_FALSE(fs::exists(path));
}

// A killed run leaves its folder with what the office put there, and the
// work folder it made: a later run takes them away by the killed run's
// record, never following a link, and leaves what no record lists, and
// what a run still uses.
TEST(WorkFolder, WhatAKilledRunLeftGoesByItsRecord) {
  TempDir dir;
  const fs::path path = dir / userFolderName(".work");
  fs::create_directories(dir / "outside");
  std::ofstream(dir / "outside" / "kept") << "outside";
  const auto killedRun = [&] {
    testsupport::inKilledRun([&] {
      static std::optional<WorkFolder> work(std::in_place, path);
      static std::optional<PrivateFolder> run(work->runFolder());
      fs::create_directories(run->path() / "sub");
      for (const char* name : {"run.xlsx", ".~lock.run.xlsx#"}) std::ofstream(run->path() / name) << "left";
      std::ofstream(run->path() / "sub" / "summary.csv") << "left";
      fs::create_directory_symlink(dir / "outside", run->path() / "folder link");
      // As a fill records what the office made there.
      run->recordEntries();
    });
  };
  const auto sweep = [] { takeAwayEndedRuns([](int, const std::string&, const auto&) { return std::nullopt; }); };
  killedRun();
  ASSERT_EQ(1u, namesIn(path).size());
  sweep();
  EXPECT_FALSE(fs::exists(path)) << "the killed run's folder, then the emptied work folder";
  {
    const WorkFolder using_(path);
    killedRun();
    std::ofstream(path / "unlisted") << "not a run's";
    sweep();
    EXPECT_EQ(Names{"unlisted"}, namesIn(path)) << "the killed run's folder goes, the work folder is in use";
  }
  EXPECT_EQ(Names{"unlisted"}, namesIn(path));
  EXPECT_EQ(Names{"kept"}, namesIn(dir / "outside"));
  std::ifstream kept(dir / "outside" / "kept");
  EXPECT_EQ("outside", std::string(std::istreambuf_iterator<char>(kept), {}));
}

// Each run works in a folder of its own in the work folder, which no other
// run sees into and which goes with the run, whatever it holds.
TEST(WorkFolder, RunFolderIsPrivateAndGoesWithTheRun) {
  TempDir dir;
  const fs::path path = dir / userFolderName(".work");
  const WorkFolder work(path);
  const WorkFolder otherRun(path);
  fs::create_directories(dir / "outside");
  std::ofstream(dir / "outside" / "kept") << "outside";
  const PrivateFolder other = otherRun.runFolder();
  std::ofstream(other.path() / "run.xlsx") << "the other run's workbook";
  fs::path first;
  {
    const PrivateFolder run = work.runFolder();
    first = run.path();
    EXPECT_EQ(path, run.path().parent_path());
    EXPECT_TRUE(run.path().filename().string().starts_with("run-")) << run.path();
    EXPECT_NE(run.path(), other.path());
    struct stat status {};
    ASSERT_EQ(0, ::lstat(run.path().c_str(), &status));
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(0700u, status.st_mode & 07777);
    std::ofstream(run.path() / "run.xlsx") << "workbook";
    fs::create_directories(run.path() / "sub");
    std::ofstream(run.path() / "sub" / "summary.csv") << "saved by a macro";
    fs::create_symlink(dir / "outside" / "kept", run.path() / "link");
    fs::create_directory_symlink(dir / "outside", run.path() / "folder link");
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status(first)));
  EXPECT_EQ(Names{other.path().filename().string()}, namesIn(path));
  EXPECT_EQ(Names{"run.xlsx"}, namesIn(other.path())) << "the other run's folder is its own";
  EXPECT_EQ(Names{"kept"}, namesIn(dir / "outside"));
}

}  // namespace
}  // namespace qm::platform
