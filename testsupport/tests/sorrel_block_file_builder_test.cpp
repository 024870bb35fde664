/*
 * Checks the key-stream generator against fixed bytes, and checks buildSorrelBlockFile's layout.
 * After a header come blocks, each beginning with its own size, then an end marker, and the first
 * block ends in a CRC. Enciphering with a key changes only the key field and the block bytes.
 */
#include "testsupport/sorrel_block_file_builder.h"

#include <gtest/gtest.h>

#include "testsupport/key_stream.h"

namespace qm::testsupport {
namespace {

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  // Reads little-endian; the top byte is cast first so that shifting it by 24 stays unsigned
  // instead of reaching int's sign bit.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

TEST(SorrelBlockFileBuilder, KeyStreamMatchesTheCipherVector) {
  const std::uint8_t expected[] = {0x96, 0x95, 0x6B, 0xC0, 0x14, 0x9B, 0x04, 0xD8};
  for (std::uint32_t i = 0; i < 8; ++i) EXPECT_EQ(expected[i], keyStreamByte(0x12345678, i)) << i;
}

TEST(SorrelBlockFileBuilder, BlocksFollowTheHeaderWithTheirSizesAndTheEndMarker) {
  const SorrelBlockFile f = buildSorrelBlockFile(sorrelBlockSample());
  ASSERT_EQ(9u, f.blockStarts.size());  // eight blocks and the end marker
  EXPECT_EQ(40u, f.blockStarts[0]);
  // The header word at 20 holds the first block's offset, 40.
  EXPECT_EQ(40u, le32(f.bytes, 20));
  for (std::size_t i = 0; i + 1 < f.blockStarts.size(); ++i) {
    // Each block's first word equals the gap to the next start.
    EXPECT_EQ(f.blockStarts[i + 1] - f.blockStarts[i], le32(f.bytes, f.blockStarts[i])) << i;
  }
  EXPECT_EQ(0x2FFFFFFu, le32(f.bytes, f.blockStarts.back() + 4));
  // The end marker's record is 16 bytes long and ends the file.
  EXPECT_EQ(f.bytes.size(), f.blockStarts.back() + 16);
  // Block CRCs lie little-endian in the last two bytes of every small block.
  const std::size_t end = f.blockStarts[1];
  // The CRC covers from the first block's start at 40 up to, but not including, its last two
  // bytes.
  const std::uint16_t crc = crc16Modbus(std::span(f.bytes).subspan(40, end - 42));
  EXPECT_EQ(crc, f.bytes[end - 2] | f.bytes[end - 1] << 8);
}

TEST(SorrelBlockFileBuilder, KeyedFileDiffersFromItsPlainTwinOnlyInKeyAndBlocks) {
  const SorrelBlockFile plain = buildSorrelBlockFile(sorrelBlockSample(Order::Big, 0));
  const SorrelBlockFile keyed = buildSorrelBlockFile(sorrelBlockSample(Order::Big, 0x12345678));
  ASSERT_EQ(plain.bytes.size(), keyed.bytes.size());
  EXPECT_EQ(1, plain.bytes[6]);
  EXPECT_EQ(0x12345678u, static_cast<std::uint32_t>(keyed.bytes[24]) << 24 | keyed.bytes[25] << 16 |
                             keyed.bytes[26] << 8 | keyed.bytes[27]);
  // Each block is its own stream from position 0.
  for (std::size_t start : plain.blockStarts) {
    for (std::uint32_t i = 0; i < 16; ++i) {
      // Only the first 16 bytes of each block are compared, each with the key stream restarted at
      // position 0.
      EXPECT_EQ(plain.bytes[start + i] ^ keyStreamByte(0x12345678, i), keyed.bytes[start + i]);
    }
  }
}

}  // namespace
}  // namespace qm::testsupport
