// Renames, copies and moves that never replace a file.
#include "platform/held_files/file_moves.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/files/file_replace.h"
#include "testsupport/temp_dir.h"

namespace qm::platform {
namespace {

using testsupport::TempDir;

// A missing file reads as "<missing>", which no test writes, so its absence shows in a failure
// message.
std::string bytes(const std::filesystem::path& path) { return readWholeFile(path).value_or("<missing>"); }

// Each of the three calls must refuse a taken target with file_exists and leave both files as
// written.
TEST(FileMoves, TakenTargetIsNeverReplaced) {
  TempDir dir;
  ASSERT_TRUE(writeFileAtomically(dir / "a", "a"));
  ASSERT_TRUE(writeFileAtomically(dir / "b", "b"));
  EXPECT_EQ(std::errc::file_exists, renameNoReplace(dir / "a", dir / "b"));
  EXPECT_EQ(std::errc::file_exists, copyNoReplace(dir / "a", dir / "b"));
  EXPECT_EQ(std::errc::file_exists, moveNoReplace(dir / "a", dir / "b"));
  EXPECT_EQ("a", bytes(dir / "a"));
  EXPECT_EQ("b", bytes(dir / "b"));
  // No temporary file of the failed copy is left behind.
  EXPECT_EQ(2, std::distance(std::filesystem::directory_iterator(dir.path()), {}));
}

// The mode 0640 and a time five hours back are set after writing, so a copy given a default mode
// or the current time would differ from the source.
TEST(FileMoves, CopyKeepsBytesModeAndTime) {
  TempDir dir;
  const std::string content(200000, 'x');
  ASSERT_TRUE(writeFileAtomically(dir / "a", content));
  ASSERT_EQ(0, ::chmod((dir / "a").c_str(), 0640));
  const auto written = std::filesystem::last_write_time(dir / "a") - std::chrono::hours(5);
  std::filesystem::last_write_time(dir / "a", written);
  // copyNoReplace returns an error code, so false here means success.
  ASSERT_FALSE(copyNoReplace(dir / "a", dir / "c"));
  EXPECT_EQ(content, bytes(dir / "c"));
  EXPECT_EQ(content, bytes(dir / "a"));
  EXPECT_EQ(std::filesystem::perms(0640), std::filesystem::status(dir / "c").permissions());
  EXPECT_EQ(written, std::filesystem::last_write_time(dir / "c"));
}

TEST(FileMoves, MissingSourceFails) {
  TempDir dir;
  EXPECT_EQ(std::errc::no_such_file_or_directory, moveNoReplace(dir / "none", dir / "x"));
  EXPECT_EQ(std::errc::no_such_file_or_directory, copyNoReplace(dir / "none", dir / "x"));
  EXPECT_FALSE(std::filesystem::exists(dir / "x"));
}

// The move is tested only where /dev/shm lies on another device than the temporary folder, as
// compared by st_dev.
TEST(FileMoves, MoveAcrossFileSystemsCopiesAndRemoves) {
  TempDir dir;
  const std::filesystem::path other = "/dev/shm";
  struct stat here {}, there {};
  if (::stat(dir.path().c_str(), &here) != 0 || ::stat(other.c_str(), &there) != 0 || here.st_dev == there.st_dev) {
    GTEST_SKIP() << "no second file system at " << other;
  }
  // The target name takes the temporary folder's own name, so runs sharing /dev/shm do not meet
  // under one name.
  const auto target = other / ("quillmark-move-" + dir.path().filename().string());
  ASSERT_TRUE(writeFileAtomically(dir / "a", "moved"));
  // A bare rename refuses across file systems; moveNoReplace then copies the file and removes the
  // source.
  EXPECT_EQ(std::errc::cross_device_link, renameNoReplace(dir / "a", target));
  ASSERT_FALSE(moveNoReplace(dir / "a", target));
  EXPECT_EQ("moved", bytes(target));
  EXPECT_FALSE(std::filesystem::exists(dir / "a"));
  ASSERT_TRUE(writeFileAtomically(dir / "b", "second"));
  // The copying path refuses a taken target too, and leaves the earlier file untouched.
  EXPECT_EQ(std::errc::file_exists, moveNoReplace(dir / "b", target));
  EXPECT_EQ("moved", bytes(target));
  // /dev/shm lies outside the temporary folder, so the moved file is removed here.
  std::filesystem::remove(target);
}

}  // namespace
}  // namespace qm::platform
