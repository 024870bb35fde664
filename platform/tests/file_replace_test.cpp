// Whole-file reads, replacement and the locked read-modify-write.
#include "platform/files/file_replace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fileio/file_descriptor.h"
#include "fileio/posix_file.h"
#include "testsupport/temp_dir.h"

namespace qm::platform {
namespace {

using testsupport::TempDir;

TEST(FileReplace, UpdateCreatesAMissingFileAndSeesTheCurrentBytes) {
  TempDir dir;
  const auto file = dir / "a.ini";
  std::string seen = "unset";
  // The callback gets the file's current bytes and returns what to write; for a missing file it
  // gets an empty string and the file is created.
  EXPECT_TRUE(updateFileLocked(file, [&](const std::string& current) -> std::optional<std::string> {
    seen = current;
    return "one";
  }));
  EXPECT_EQ("", seen);
  EXPECT_TRUE(updateFileLocked(file, [&](const std::string& current) -> std::optional<std::string> {
    // This second call builds on what the first one wrote, so its result is "one two".
    return current + " two";
  }));
  EXPECT_EQ("one two", readWholeFile(file));
}

TEST(FileReplace, NothingToWriteLeavesTheFile) {
  TempDir dir;
  const auto file = dir / "a.ini";
  ASSERT_TRUE(writeFileAtomically(file, "kept"));
  // An empty optional means there is nothing to write: the call still reports success and the file
  // keeps its bytes.
  EXPECT_TRUE(updateFileLocked(file, [](const std::string&) { return std::optional<std::string>(); }));
  EXPECT_EQ("kept", readWholeFile(file));
}

TEST(FileReplace, MissingFolderFails) {
  TempDir dir;
  const auto file = dir / "missing" / "a.ini";
  // No missing parent folder is created: each of the three operations fails and the folder stays
  // absent.
  EXPECT_FALSE(updateFileLocked(file, [](const std::string&) { return std::optional<std::string>("x"); }));
  EXPECT_FALSE(writeFileAtomically(file, "x"));
  EXPECT_FALSE(readWholeFile(file));
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST(FileReplace, KeepsTheModeAndLeavesNoTemporaryFile) {
  TempDir dir;
  const auto file = dir / "a.ini";
  ASSERT_TRUE(writeFileAtomically(file, "1"));
  // 0640 is not the mode a freshly created file would get, so the check below shows the
  // replacement keeps the old file's mode.
  ASSERT_EQ(0, ::chmod(file.c_str(), 0640));
  ASSERT_TRUE(updateFileLocked(file, [](const std::string&) { return std::optional<std::string>("2"); }));
  struct stat info {};
  ASSERT_EQ(0, ::stat(file.c_str(), &info));
  EXPECT_EQ(0640u, info.st_mode & 0777u);
  // A single entry in the folder means the temporary file used for the replacement was renamed
  // into place or removed.
  EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()));
}

// A descriptor that has been written or read through still gives the whole
// file, each time it is asked; what cannot be read whole gives nothing, at once.
TEST(FileReplace, ReadWholeFileOfADescriptorReadsFromItsStart) {
  TempDir dir;
  const fileio::FileDescriptor file(::open((dir / "a.csv").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  ASSERT_TRUE(fileio::writeAll(file.get(), "a;b\r\n1;2\r\n"));
  EXPECT_EQ("a;b\r\n1;2\r\n", readWholeFile(file.get()));
  EXPECT_EQ("a;b\r\n1;2\r\n", readWholeFile(file.get()));

  ASSERT_EQ(0, ::mkfifo((dir / "fifo").c_str(), 0600));
  // Without O_NONBLOCK, opening a FIFO read-only would block until a writer appeared.
  const fileio::FileDescriptor fifo(::open((dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  ASSERT_TRUE(fifo.valid());
  EXPECT_FALSE(readWholeFile(fifo.get()));
  EXPECT_FALSE(readWholeFile(-1));
}

}  // namespace
}  // namespace qm::platform
