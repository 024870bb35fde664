/*
 * Checks the POSIX helpers against real files in a fresh TempDir for each test. The tests cover
 * replaceFile's modes, results and cleanup, syncing by path, unique temporary files, linkNew, the
 * refusals of openForWriting, flock exclusion and identity changes. Small helpers create files
 * with an exact mode, read them back and count folder entries; the count is how a leftover
 * temporary file shows.
 */
#include "fileio/posix_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/file_size_limit.h"
#include "testsupport/temp_dir.h"

namespace qm::fileio {
namespace {

using testsupport::TempDir;

// Counts every entry in the folder, so one stray temporary file beside the target makes 2.
std::size_t filesIn(const std::filesystem::path& folder) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

std::string contentOf(const std::filesystem::path& path) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  // A failed open or read gives "unreadable", which no expected content equals.
  return readAll(fd.get()).value_or("unreadable");
}

void create(const std::filesystem::path& path, const std::string& bytes, mode_t mode) {
  // The file is created with 0600, then fchmod sets the exact mode, which the umask does not
  // narrow.
  FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  ASSERT_TRUE(writeAll(fd.get(), bytes));
  ASSERT_EQ(0, ::fchmod(fd.get(), mode));
}

TEST(PosixFile, ReplaceTakesTheGivenModeAndLeavesNoTemporaryFile) {
  TempDir dir;
  const auto path = dir / "data.vsd";
  create(path, "old", 0640);
  // Passing the old file's permissions carries 0640 over to the replacement.
  ASSERT_EQ(ReplaceResult::Replaced, replaceFile(path, "new bytes", permissionsOf(path), "~"));
  EXPECT_EQ("new bytes", contentOf(path));
  EXPECT_EQ(0640u, permissionsOf(path).value());
  EXPECT_EQ(1u, filesIn(dir.path()));
}

TEST(PosixFile, AFailedReplaceKeepsTheOriginalAndRemovesTheTemporaryFile) {
  TempDir dir;
  const auto path = dir / "data.vsd";
  create(path, "original", 0644);
  {
    // A 16-byte file size limit makes writing the 100 bytes fail, which replaceFile must report as
    // WriteFailed.
    testsupport::FileSizeLimit limit(16);  // holds for root too
    EXPECT_EQ(ReplaceResult::WriteFailed, replaceFile(path, std::string(100, 'x'), std::nullopt, "~"));
  }
  EXPECT_EQ("original", contentOf(path));
  // One entry means the partial temporary file was unlinked.
  EXPECT_EQ(1u, filesIn(dir.path()));
  // Nor is a folder that does not exist written into.
  EXPECT_EQ(ReplaceResult::NoTemporaryFile, replaceFile(dir / "missing" / "data.vsd", "x", std::nullopt, "~"));
}

TEST(PosixFile, FilesAndFoldersAreSyncedByPath) {
  TempDir dir;
  create(dir / "data.csv", "rows", 0644);
  EXPECT_TRUE(syncPath(dir / "data.csv"));
  EXPECT_TRUE(syncPath(dir.path()));
  EXPECT_FALSE(syncPath(dir / "missing"));
  EXPECT_GE(nameLengthLimit(dir.path()), 255u);
}

TEST(PosixFile, TemporaryFilesAreUniqueAndGoUnlessKept) {
  TempDir dir;
  std::filesystem::path kept;
  {
    auto first = TemporaryFile::create(dir.path(), "~");
    auto second = TemporaryFile::create(dir.path(), "~");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->path(), second->path());
    EXPECT_EQ('~', first->path().filename().string().front());
    // Both temporary files exist while their objects live.
    EXPECT_EQ(2u, filesIn(dir.path()));
    first->keep();
    kept = second->path();
  }
  // The kept first file stays, while the second is unlinked when its object goes out of scope.
  EXPECT_EQ(1u, filesIn(dir.path()));
  EXPECT_FALSE(std::filesystem::exists(kept));
}

TEST(PosixFile, LinkNeedsANewName) {
  TempDir dir;
  create(dir / "a", "a", 0644);
  create(dir / "b", "b", 0644);
  // An existing name is refused and keeps its own content.
  EXPECT_FALSE(linkNew(dir / "a", dir / "b"));
  EXPECT_EQ("b", contentOf(dir / "b"));
  EXPECT_TRUE(linkNew(dir / "a", dir / "c"));
  EXPECT_EQ("a", contentOf(dir / "c"));
}

// An output reopened for writing is only ever a plain file of this user:
// a FIFO put in its place neither blocks nor is written, a link is not
// followed, and another user's file is left as it was.
TEST(PosixFile, OpenForWritingTakesOnlyAPlainFileOfThisUser) {
  TempDir dir;
  ASSERT_EQ(0, ::mkfifo((dir / "fifo.tmp").c_str(), 0600));
  create(dir / "target", "kept", 0600);
  std::filesystem::create_symlink(dir / "target", dir / "link.tmp");
  std::vector<std::string> refused = {"fifo.tmp", "link.tmp"};
  create(dir / "foreign.tmp", "kept", 0666);
  // Only a privileged run can give a file to another user.
  if (::chown((dir / "foreign.tmp").c_str(), ::geteuid() + 1, static_cast<gid_t>(-1)) == 0) {
    refused.push_back("foreign.tmp");
  }
  for (const std::string& name : refused) {
    SCOPED_TRACE(name);
    EXPECT_EQ(-1, openForWriting(dir / name));
  }
  // The link was not followed, so its target keeps its content.
  EXPECT_EQ("kept", contentOf(dir / "target"));
  EXPECT_EQ("kept", contentOf(dir / "foreign.tmp"));

  // Our own file with old content must be truncated, so only "new" remains after the write.
  create(dir / "own.tmp", "an earlier try", 0600);
  const FileDescriptor own(openForWriting(dir / "own.tmp"));
  ASSERT_TRUE(own.valid());
  EXPECT_TRUE(writeAll(own.get(), "new"));
  EXPECT_EQ("new", contentOf(dir / "own.tmp"));
}

TEST(PosixFile, ExclusiveLockRefusesASecondOpenFileUntilReleased) {
  TempDir dir;
  const auto path = dir / "data.vsd";
  create(path, "x", 0644);
  // Kept on the heap so that reset can close it partway through the test and so drop its lock.
  auto first = std::make_unique<FileDescriptor>(::open(path.c_str(), O_RDWR | O_CLOEXEC));
  FileDescriptor second(::open(path.c_str(), O_RDWR | O_CLOEXEC));
  ASSERT_TRUE(lockFile(first->get(), LockKind::Exclusive, false));
  // flock locks belong to each open of the file, so the second descriptor conflicts even within
  // one process.
  EXPECT_FALSE(lockFile(second.get(), LockKind::Exclusive, false));
  EXPECT_FALSE(lockFile(second.get(), LockKind::Shared, false));
  // Closing the first descriptor releases its lock.
  first.reset();
  EXPECT_TRUE(lockFile(second.get(), LockKind::Exclusive, false));
}

TEST(PosixFile, IdentityChangesWithContentAndWithReplacement) {
  TempDir dir;
  const auto path = dir / "data.vsd";
  create(path, "abc", 0644);
  const auto before = identityOf(path).value();
  EXPECT_EQ(3, before.size);
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  EXPECT_EQ(before, identityOf(fd.get()).value());
  // Same size, new time set explicitly: only the nanoseconds differ.
  const timespec times[2] = {{0, UTIME_OMIT}, {before.modifiedSeconds, (before.modifiedNanoseconds + 1) % 1000000000}};
  ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), times, 0));
  EXPECT_NE(before, identityOf(path).value());
  ASSERT_EQ(ReplaceResult::Replaced, replaceFile(path, "abc", std::nullopt, "~"));
  // Replacing renames a new file into place, so even identical bytes come with a new inode.
  EXPECT_NE(before.inode, identityOf(path).value().inode);
  EXPECT_FALSE(identityOf(dir / "missing"));
}

}  // namespace
}  // namespace qm::fileio
