/*
 * Verifies crc16Update against the CRC-16/MODBUS check value for "123456789". It also checks that
 * a length of 0 returns whatever seed is given. Continuing from a split point must equal the
 * whole-buffer result for splits at both ends and in the middle.
 */
#include "readers/common/crc16.h"

#include <gtest/gtest.h>

#include <random>
#include <string_view>
#include <vector>

#include "testsupport/byte_writer.h"

namespace qm::readers {
namespace {

const std::uint8_t* bytesOf(std::string_view s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

TEST(Crc16, MatchesPublishedCheckValue) {
  constexpr std::string_view digits = "123456789";
  EXPECT_EQ(0x4B37, crc16Update(kCrc16Start, digits.size(), bytesOf(digits)));
}

TEST(Crc16, NoBytesGiveTheSeed) {
  // A null pointer is allowed here because a length of 0 never reads a byte.
  EXPECT_EQ(0xFFFF, crc16Update(kCrc16Start, 0, nullptr));
  EXPECT_EQ(0x1234, crc16Update(0x1234, 0, nullptr));
}

TEST(Crc16, ContinuedOverSplitBuffersEqualsWhole) {
  std::mt19937 random(7);
  std::vector<std::uint8_t> data(1000);
  for (auto& b : data) b = static_cast<std::uint8_t>(random());
  const std::uint16_t whole = crc16Update(kCrc16Start, data.size(), data.data());
  for (std::size_t split : {0u, 1u, 499u, 999u, 1000u}) {
    SCOPED_TRACE(split);
    const std::uint16_t first = crc16Update(kCrc16Start, split, data.data());
    EXPECT_EQ(whole, crc16Update(first, data.size() - split, data.data() + split));
  }
  // The builders' independent bitwise form agrees with the table form.
  EXPECT_EQ(testsupport::crc16Modbus(data), whole);
}

}  // namespace
}  // namespace qm::readers
