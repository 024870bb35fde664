// Names held by the run that created their file, and the files of a holder
// that was killed.
#include "platform/claimed_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "testsupport/temp_dir.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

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
