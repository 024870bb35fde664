// Reading an output back for the printing: the held file itself, or for a
// path no conversion holds only a plain file at it.
#include "app/engine/outputs/held_outputs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>

#include "fileio/file_descriptor.h"
#include "fileio/posix_file.h"
#include "platform/files/file_replace.h"
#include "testsupport/temp_dir.h"

namespace qm::engine {
namespace {

namespace fs = std::filesystem;

// The held file is read from its start though the writers left its offset
// at the end, and never written through the descriptor; the file now at its
// name is not the one read.
TEST(HeldOutputs, OpenForReadingReadsTheHeldFileFromItsStart) {
  testsupport::TempDir dir;
  const fs::path written = dir / "run.csv.tmp";
  const fileio::FileDescriptor claim(::open(written.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  ASSERT_TRUE(claim.valid());
  HeldOutputs outputs;
  outputs.hold(written, claim.get());
  const fileio::FileDescriptor writer(outputs.openForWriting(written));
  ASSERT_TRUE(fileio::writeAll(writer.get(), "a;b\r\n"));
  fs::rename(written, dir / "stolen");
  std::ofstream(written) << "another file";

  const fileio::FileDescriptor reader(outputs.openForReading(written));
  ASSERT_TRUE(reader.valid());
  EXPECT_EQ("a;b\r\n", fileio::readAll(reader.get()));
  EXPECT_EQ(-1, ::write(reader.get(), "x", 1));
  EXPECT_EQ(5, ::lseek(writer.get(), 0, SEEK_CUR)) << "the writers' offset stays";
}

// A converter run on its own: a link, a FIFO or a folder at the path gives no
// descriptor, and the FIFO does not wait for a writer.
TEST(HeldOutputs, OpenForReadingAPathNotHeldTakesOnlyAPlainFile) {
  testsupport::TempDir dir;
  const fs::path other = dir / "other.csv";
  std::ofstream(other) << "another file";
  const struct {
    const char* label;
    std::function<void(const fs::path&)> make;
    int error;  // 0: opened
  } cases[] = {
      {"plain file", [](const fs::path& at) { std::ofstream(at) << "a;b\r\n"; }, 0},
      {"symbolic link", [&](const fs::path& at) { fs::create_symlink(other, at); }, ELOOP},
      {"fifo", [](const fs::path& at) { ASSERT_EQ(0, ::mkfifo(at.c_str(), 0600)); }, EINVAL},
      {"folder", [](const fs::path& at) { fs::create_directory(at); }, EINVAL},
  };
  const HeldOutputs outputs;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path written = dir / c.label;
    c.make(written);
    errno = 0;
    const fileio::FileDescriptor reader(outputs.openForReading(written));
    EXPECT_EQ(c.error, reader.valid() ? 0 : errno);
    if (reader.valid()) {
      EXPECT_EQ("a;b\r\n", platform::readWholeFile(reader.get()));
    }
  }
}

}  // namespace
}  // namespace qm::engine
