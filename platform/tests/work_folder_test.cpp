// The work folder that runs of one user share in a target folder: made
// private, cleared of a killed run's files and folders by a run that is
// alone there, a folder of each run's own inside, and removed by the last
// run out when empty.
#include "platform/work_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <set>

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

// A killed run leaves its files, and its folder with what it held; only a
// run alone in the work folder removes them, never following a link.
TEST(WorkFolder, RunAloneRemovesWhatKilledRunsLeft) {
  TempDir dir;
  const fs::path path = dir / userFolderName(".work");
  fs::create_directories(dir / "outside");
  std::ofstream(dir / "outside" / "kept") << "outside";
  const auto leaveFiles = [&] {
    fs::create_directories(path / "run-Killed" / "sub");
    for (const char* name : {"run.xlsx", ".~lock.run.xlsx#", "lu12345.tmp"}) std::ofstream(path / name) << "left";
    fs::create_symlink(dir / "outside" / "kept", path / "link");
    std::ofstream(path / "run-Killed" / "run.xlsx") << "left";
    std::ofstream(path / "run-Killed" / "sub" / "summary.csv") << "left";
    fs::create_directory_symlink(dir / "outside", path / "run-Killed" / "folder link");
  };
  {
    leaveFiles();
    const WorkFolder alone(path);
    EXPECT_EQ(Names{}, namesIn(path));
  }
  fs::remove_all(path);
  {
    const WorkFolder first(path);
    leaveFiles();
    const WorkFolder second(path);
    EXPECT_EQ((Names{"run-Killed", "run.xlsx", ".~lock.run.xlsx#", "lu12345.tmp", "link"}), namesIn(path))
        << "another run may be using them";
    EXPECT_EQ((Names{"run.xlsx", "sub", "folder link"}), namesIn(path / "run-Killed"));
  }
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
