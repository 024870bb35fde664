/*
 * Checks ByteWriter byte by byte. Plain writes follow the writer's order while the be/le variants
 * keep their own, and text pads to its given length. patchU32 rewrites bytes in place, crc16From
 * appends a CRC, and calendarStamp stores a two-digit year.
 */
#include "testsupport/byte_writer.h"

#include <gtest/gtest.h>

namespace qm::testsupport {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ByteWriter, WritesBothOrdersAndFixedOrders) {
  ByteWriter little(Order::Little);
  // text("AB", 3) writes 'A', 'B' and one zero byte to fill three bytes.
  little.u16(0x0102).u32(0x03040506).u16be(0x0708).text("AB", 3);
  EXPECT_EQ((Bytes{0x02, 0x01, 0x06, 0x05, 0x04, 0x03, 0x07, 0x08, 'A', 'B', 0}), little.bytes());

  ByteWriter big(Order::Big);
  big.u16(0x0102).u64(1).u32le(0x0A0B0C0D);
  EXPECT_EQ((Bytes{0x01, 0x02, 0, 0, 0, 0, 0, 0, 0, 1, 0x0D, 0x0C, 0x0B, 0x0A}), big.bytes());
}

TEST(ByteWriter, PatchesAndPlacesCrcLowByteFirst) {
  ByteWriter w(Order::Big);
  w.u32(0).text("123456789", 9);
  // In big-endian order, patching at 0 puts the high byte 0xAA first.
  w.patchU32(0, 0xAABBCCDD);
  EXPECT_EQ(0xAA, w.bytes()[0]);
  w.crc16From(4);
  // 4 bytes, plus 9 of text, plus the 2-byte CRC makes 15.
  ASSERT_EQ(15u, w.size());
  EXPECT_EQ(0x37, w.bytes()[13]);  // check value 0x4B37
  EXPECT_EQ(0x4B, w.bytes()[14]);
}

TEST(ByteWriter, CalendarStampUsesTwoDigitYear) {
  EXPECT_EQ((Bytes{99, 12, 31, 23, 59, 58, 7, 0}), calendarStamp(1999, 12, 31, 23, 59, 58, 7));
  // The year is kept as its last two digits: 2020 becomes 20 and 1999 becomes 99.
  EXPECT_EQ((Bytes{20, 7, 1, 12, 0, 0, 0, 1}), calendarStamp(2020, 7, 1, 12, 0, 0, 0, true));
}

}  // namespace
}  // namespace qm::testsupport
