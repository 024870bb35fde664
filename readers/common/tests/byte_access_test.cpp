// Bounded reads over file images and files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <limits>
#include <vector>

#include "readers/common/byte_source.h"
#include "readers/common/byte_view.h"
#include "testsupport/damage.h"
#include "testsupport/temp_dir.h"

namespace qm::readers {
namespace {

const std::vector<std::uint8_t> kImage{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 'A', 'B', 0, 'C'};

TEST(ByteView, ReadsInTheViewsOrderAndFixedOrders) {
  const ByteView little(kImage, Endian::Little);
  const ByteView big(kImage, Endian::Big);
  EXPECT_EQ(0x0201, little.u16(0));
  EXPECT_EQ(0x0102, big.u16(0));
  EXPECT_EQ(0x04030201u, little.u32(0));
  EXPECT_EQ(0x01020304u, big.u32(0));
  EXPECT_EQ(0x0807060504030201ull, little.u64(0));
  EXPECT_EQ(0x0102030405060708ull, big.u64(0));
  EXPECT_EQ(0x0102, little.u16be(0));
  EXPECT_EQ(0x04030201u, big.u32le(0));
  EXPECT_EQ("AB", little.text(8, 4));
}

TEST(ByteView, ReadsUpToTheLastByteAndNeverBeyond) {
  const ByteView view(kImage);
  const std::size_t size = kImage.size();
  EXPECT_NO_THROW(view.u32(size - 4));
  EXPECT_THROW(view.u32(size - 3), OutOfBounds);
  EXPECT_THROW(view.u8(size), OutOfBounds);
  EXPECT_TRUE(view.has(size, 0));
  EXPECT_FALSE(view.has(size + 1, 0));
  // Offsets near the top of the address range must not wrap into the image.
  const auto huge = std::numeric_limits<std::size_t>::max();
  EXPECT_FALSE(view.has(huge, 2));
  EXPECT_FALSE(view.has(2, huge));
  EXPECT_THROW(view.u16(huge), OutOfBounds);
  EXPECT_THROW(view.bytes(4, huge - 2), OutOfBounds);
  EXPECT_THROW(view.sub(size + 1), OutOfBounds);
}

TEST(ByteView, SubViewIsBoundedByItself) {
  const ByteView sub = ByteView(kImage, Endian::Big).sub(2, 4);
  EXPECT_EQ(Endian::Big, sub.order());
  EXPECT_EQ(0x03040506u, sub.u32(0));
  EXPECT_THROW(sub.u8(4), OutOfBounds);
}

TEST(ByteSource, FileAndMemoryReadAlikeAndRefuseThePastEnd) {
  testsupport::TempDir dir;
  testsupport::writeImage(dir / "image.bin", kImage);
  const auto file = FileSource::open((dir / "image.bin").string());
  ASSERT_NE(nullptr, file);
  const MemorySource memory(kImage);

  for (const ByteSource* source : {static_cast<const ByteSource*>(file.get()),
                                   static_cast<const ByteSource*>(&memory)}) {
    EXPECT_EQ(kImage.size(), source->size());
    EXPECT_EQ((std::vector<std::uint8_t>{0x05, 0x06}), source->readExact(4, 2));
    std::vector<std::uint8_t> out(4);
    EXPECT_FALSE(source->read(kImage.size() - 3, out));
    EXPECT_THROW(source->readExact(kImage.size(), 1), OutOfBounds);
    EXPECT_THROW(source->readExact(std::numeric_limits<std::uint64_t>::max(), 2), OutOfBounds);
  }
}

TEST(ByteSource, OnlyRegularFilesAreSources) {
  testsupport::TempDir dir;
  // Nobody ever opens the pipe for writing: an open that waited would hang here.
  const auto pipe = dir / "pipe";
  ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
  const struct {
    const char* label;
    std::string path;
  } cases[] = {
      {"missing file", (dir / "missing.bin").string()},
      {"directory", dir.path().string()},
      {"named pipe", pipe.string()},
      {"device", "/dev/zero"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(nullptr, FileSource::open(c.path));
  }
}

}  // namespace
}  // namespace qm::readers
