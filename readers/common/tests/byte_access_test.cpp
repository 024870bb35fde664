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

// The first eight image bytes are 01..08, so little and big order read them in opposite
// directions. u16be and u32le fix the order regardless of the view's own order. text(8, 4) stops
// at the NUL at offset 10, giving "AB".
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
  // With 12 bytes, offset 8 is the last start for a 4-byte read; offset 9 would need byte 12.
  EXPECT_NO_THROW(view.u32(size - 4));
  EXPECT_THROW(view.u32(size - 3), OutOfBounds);
  EXPECT_THROW(view.u8(size), OutOfBounds);
  // An empty range at the very end (12, 0) is accepted, but one starting past the end is not.
  EXPECT_TRUE(view.has(size, 0));
  EXPECT_FALSE(view.has(size + 1, 0));
  // Offsets near the top of the address range must not wrap into the image.
  const auto huge = std::numeric_limits<std::size_t>::max();
  // Adding offset and length here would wrap around to a small value, so the check must refuse it
  // without forming the sum.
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
    // Offsets 4 and 5 hold 0x05 and 0x06. A range past the end makes read return false, while
    // readExact throws OutOfBounds.
    EXPECT_EQ((std::vector<std::uint8_t>{0x05, 0x06}), source->readExact(4, 2));
    std::vector<std::uint8_t> out(4);
    EXPECT_FALSE(source->read(kImage.size() - 3, out));
    EXPECT_THROW(source->readExact(kImage.size(), 1), OutOfBounds);
    EXPECT_THROW(source->readExact(std::numeric_limits<std::uint64_t>::max(), 2), OutOfBounds);
  }
}

// A memory source that counts the reads that reach it.
class CountingSource final : public ByteSource {
 public:
  explicit CountingSource(std::vector<std::uint8_t> bytes) : memory_(std::move(bytes)) {}
  std::uint64_t size() const override { return memory_.size(); }
  bool read(std::uint64_t offset, std::span<std::uint8_t> out) const override {
    ++reads;
    return memory_.read(offset, out);
  }
  mutable int reads = 0;

 private:
  MemorySource memory_;
};

TEST(CachedSource, ReadsLikeItsSourceAndRereadsNothingItKeeps) {
  constexpr std::size_t kPage = CachedSource::kPageSize;
  // Three full pages plus 100 bytes span four pages, and the varying fill makes bytes taken from
  // the wrong page show up.
  std::vector<std::uint8_t> image(3 * kPage + 100);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  auto counting = std::make_unique<CountingSource>(image);
  const CountingSource& inner = *counting;
  const CachedSource cached(std::move(counting));
  const MemorySource memory(image);

  const struct {
    std::uint64_t offset;
    std::size_t length;
  } ranges[] = {{0, 10}, {kPage - 3, 6}, {kPage - 1, 2 * kPage + 2}, {3 * kPage + 90, 10}, {0, image.size()}};
  for (const auto& r : ranges) {
    SCOPED_TRACE(r.offset);
    std::vector<std::uint8_t> expected(r.length), actual(r.length);
    ASSERT_TRUE(memory.read(r.offset, expected));
    ASSERT_TRUE(cached.read(r.offset, actual));
    EXPECT_EQ(expected, actual);
  }
  const int reads = inner.reads;
  EXPECT_EQ(4, reads);  // each of the four pages once
  std::vector<std::uint8_t> again(2 * kPage);
  // The range from kPage/2 of length 2*kPage covers pages 0..2, which are all kept, so no read
  // reaches the inner source.
  ASSERT_TRUE(cached.read(kPage / 2, again));
  EXPECT_EQ(reads, inner.reads);

  std::vector<std::uint8_t> beyond(11);
  // 3*kPage+90 plus 11 bytes ends one byte past the image's 3*kPage+100 bytes, so the read fails.
  EXPECT_FALSE(cached.read(3 * kPage + 90, beyond));
  EXPECT_THROW(cached.readExact(image.size(), 1), OutOfBounds);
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
    // Each path must make open return nullptr instead of a source.
    EXPECT_EQ(nullptr, FileSource::open(c.path));
  }
}

}  // namespace
}  // namespace qm::readers
