// Names held by the run that created their file, and the files of a holder
// that was killed.
#include "platform/claimed_file.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "testsupport/temp_dir.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;
using testsupport::namesIn;
using testsupport::TempDir;


TEST(ClaimedFile, NameIsHeldUntilItsHolderGoes) {
  TempDir dir;
  const fs::path path = dir / "run.tmp";
  std::error_code error;
  {
    const auto holder = ClaimedFile::claim(path, error);
    ASSERT_TRUE(holder) << error.message();
    EXPECT_EQ(0u, fs::file_size(path));
    EXPECT_EQ(std::set<std::string>{"run.tmp"}, namesIn(dir.path())) << "no hidden name stays";

    EXPECT_FALSE(ClaimedFile::claim(path, error));
    EXPECT_EQ(std::errc::file_exists, error);
    EXPECT_FALSE(removeAbandoned(path)) << "a live holder keeps its file";
  }
  // Gone without removing it, as a killed run goes.
  EXPECT_TRUE(removeAbandoned(path));
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(removeAbandoned(path));
}

// Only a claimed file counts: never a link, a folder, or a plain file that
// no claim made (a user's own notes under a temporary output's name).
TEST(ClaimedFile, OnlyAClaimedFileCountsAsAbandoned) {
  TempDir dir;
  std::ofstream(dir / "target") << "kept";
  fs::create_symlink(dir / "target", dir / "link.tmp");
  fs::create_directory(dir / "folder.tmp");
  std::ofstream(dir / "notes.tmp") << "a user's own";
  for (const char* name : {"link.tmp", "folder.tmp", "notes.tmp"}) {
    EXPECT_FALSE(removeAbandoned(dir / name)) << name;
    EXPECT_FALSE(isClaimed(dir / name)) << name;
  }
  EXPECT_EQ((std::set<std::string>{"target", "link.tmp", "folder.tmp", "notes.tmp"}), namesIn(dir.path()));
}

TEST(ClaimedFile, RemoveTakesTheFileOnlyWhileItBearsTheName) {
  TempDir dir;
  std::error_code error;
  auto named = ClaimedFile::claim(dir / "a.tmp", error);
  auto discarded = ClaimedFile::claim(dir / "b.tmp", error);
  ASSERT_TRUE(named && discarded);
  fs::rename(dir / "a.tmp", dir / "a.csv");
  std::ofstream(dir / "a.tmp") << "another file";
  named->remove();
  discarded->remove();
  EXPECT_EQ((std::set<std::string>{"a.csv", "a.tmp"}), namesIn(dir.path()));
}

TEST(ClaimedFile, FollowsAFileStoredOverItsName) {
  TempDir dir;
  std::error_code error;
  auto held = ClaimedFile::claim(dir / "run.xlsx", error);
  ASSERT_TRUE(held) << error.message();
  // Stored as the office stores: a new file renamed over the name.
  std::ofstream(dir / "stored") << "workbook";
  fs::rename(dir / "stored", dir / "run.xlsx");
  ASSERT_TRUE(held->follow());
  EXPECT_TRUE(held->follow()) << "the file held already";
  EXPECT_FALSE(removeAbandoned(dir / "run.xlsx")) << "the new file is held";

  fs::remove(dir / "run.xlsx");
  EXPECT_FALSE(held->follow()) << "nothing under the name";
  fs::create_directory(dir / "run.xlsx");
  EXPECT_FALSE(held->follow()) << "no plain file under the name";
  fs::remove(dir / "run.xlsx");

  std::ofstream(dir / "stored") << "workbook";
  fs::rename(dir / "stored", dir / "run.xlsx");
  ASSERT_TRUE(held->follow());
  held->remove();
  EXPECT_EQ(std::set<std::string>{}, namesIn(dir.path()));
}

// The final name goes to the file the holder wrote, whatever another
// program did with its written name meanwhile in a folder others may write.
TEST(ClaimedFile, FinalNameGoesToTheHeldFileWhateverStandsAtItsWrittenName) {
  const std::pair<const char*, std::function<void(const fs::path&)>> swaps[] = {
      {"nothing", [](const fs::path&) {}},
      {"renamed away", [](const fs::path& dir) { fs::rename(dir / "x.tmp", dir / "stolen.tmp"); }},
      {"renamed away, another file put in its place",
       [](const fs::path& dir) {
         fs::rename(dir / "x.tmp", dir / "stolen.tmp");
         std::ofstream(dir / "x.tmp") << "foreign";
       }},
  };
  for (const auto& [what, swap] : swaps) {
    SCOPED_TRACE(what);
    TempDir dir;
    std::error_code error;
    auto held = ClaimedFile::claim(dir / "x.tmp", error);
    ASSERT_TRUE(held) << error.message();
    ASSERT_EQ(6, ::write(held->fd(), "output", 6));
    swap(dir.path());
    ASSERT_FALSE(held->renameTo(dir / "x.csv"));
    std::ifstream in(dir / "x.csv");
    EXPECT_EQ("output", std::string(std::istreambuf_iterator<char>(in), {}));
    EXPECT_FALSE(isClaimed(dir / "x.csv")) << "a delivered file bears no mark";
    if (fs::exists(dir / "x.tmp")) {
      std::ifstream foreign(dir / "x.tmp");
      EXPECT_EQ("foreign", std::string(std::istreambuf_iterator<char>(foreign), {})) << "left where it was put";
    }
  }
}

TEST(ClaimedFile, HeldFileNoFolderNamesGetsNoFinalName) {
  TempDir dir;
  std::error_code error;
  auto held = ClaimedFile::claim(dir / "x.tmp", error);
  ASSERT_TRUE(held) << error.message();
  fs::remove(dir / "x.tmp");
  std::ofstream(dir / "x.tmp") << "foreign";
  EXPECT_EQ(std::errc::no_such_file_or_directory, held->renameTo(dir / "x.csv"));
  EXPECT_EQ((std::set<std::string>{"x.tmp"}), namesIn(dir.path()));
}

// A delivered output parked under a written name again, or a file that an
// earlier version delivered with its mark on, is a user's file: it stays.
TEST(ClaimedFile, DeliveredFileIsNeverTakenForAKilledRunsLeftover) {
  TempDir dir;
  std::error_code error;
  auto held = ClaimedFile::claim(dir / "x.tmp", error);
  ASSERT_TRUE(held) << error.message();
  ASSERT_FALSE(held->renameTo(dir / "x.csv"));
  held.reset();
  fs::rename(dir / "x.csv", dir / "x.tmp");
  EXPECT_FALSE(removeAbandoned(dir / "x.tmp"));

  std::ofstream(dir / "old.tmp") << "delivered by an earlier version";
  if (::setxattr((dir / "old.tmp").c_str(), "user.quillmark.claimed", "", 0, 0) != 0) {
    GTEST_SKIP() << "no extended attributes here";
  }
  EXPECT_FALSE(removeAbandoned(dir / "old.tmp"));
  EXPECT_EQ((std::set<std::string>{"x.tmp", "old.tmp"}), namesIn(dir.path()));
}

TEST(ClaimedFile, FolderThatTakesNoFileGivesItsReason) {
  TempDir dir;
  std::ofstream(dir / "file") << "not a folder";
  std::error_code error;
  EXPECT_FALSE(ClaimedFile::claim(dir / "file" / "run.tmp", error));
  EXPECT_EQ(std::errc::not_a_directory, error);
  EXPECT_FALSE(ClaimedFile::claim(dir / "missing" / "run.tmp", error));
  EXPECT_EQ(std::errc::no_such_file_or_directory, error);
}

}  // namespace
}  // namespace qm::platform
