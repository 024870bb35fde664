// What tells a run that its source was written over: on a local disk whose
// times keep whole seconds (ext4 with 128-byte inodes), a rewrite of the
// same size within the second of the last write leaves every time as it
// was, so there the bytes tell it, as on a card.
#include "app/engine/source/step_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "fileio/file_descriptor.h"
#include "testsupport/mounted_image.h"
#include "testsupport/temp_dir.h"

namespace qm::engine {
namespace {

namespace fs = std::filesystem;

// Writes `bytes` over the start of the file, in place; its change time after.
struct stat writtenOver(const fs::path& path, const std::string& bytes) {
  const fileio::FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
  struct stat status {};
  EXPECT_EQ(static_cast<ssize_t>(bytes.size()), ::pwrite(file.get(), bytes.data(), bytes.size(), 0));
  EXPECT_EQ(0, ::fstat(file.get(), &status));
  return status;
}

TEST(SourceStepRecord, SeesARewriteOfTheSameSizeWithinTheSecondOnAWholeSecondDisk) {
  const testsupport::TempDir work;
  std::string whyNot;
  const auto disk = testsupport::MountedImage::make(testsupport::MountedKind::WholeSecondExt4, work / "disk", whyNot);
  if (!disk) GTEST_SKIP() << whyNot;
  const fs::path source = disk->path() / "x.qnd";
  const fileio::FileDescriptor folder(::open(disk->path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(folder.valid());
  // A second that ends between the write and the rewrite shows in the
  // times: the case is made again.
  for (int attempt = 0; attempt < 10; ++attempt) {
    const struct stat written = writtenOver(source, "older recording");
    ASSERT_EQ(0, written.st_ctim.tv_nsec) << "the disk keeps fractions of a second";
    const fileio::FileDescriptor held(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    const SourceStepRecord record(folder.get(), held.get(), "x.qnd");
    ASSERT_TRUE(record.unchanged());
    const struct stat rewritten = writtenOver(source, "newer recording");
    if (rewritten.st_ctim.tv_sec != written.st_ctim.tv_sec) continue;

    EXPECT_FALSE(record.unchanged());
    EXPECT_FALSE(record.unchangedSetAside());
    return;
  }
  FAIL() << "no rewrite fell within the second of its write";
}

}  // namespace
}  // namespace qm::engine
