/*
 * Appends values to a growing byte vector, and each appending call returns the writer so calls can
 * be chained. All integers pass through one routine that lays out bytes in the requested order,
 * and patch rewrites bytes already appended using the writer's current order. The CRC and calendar
 * helpers stand apart: they return values rather than appending.
 */
#include "testsupport/byte_writer.h"

#include <bit>

namespace qm::testsupport {

ByteWriter& ByteWriter::u8(std::uint8_t v) {
  bytes_.push_back(v);
  return *this;
}

// A float is written as its bit pattern through the integer routine, so it follows the writer's
// current order.
ByteWriter& ByteWriter::f32(float v) { return u32(std::bit_cast<std::uint32_t>(v)); }
ByteWriter& ByteWriter::f64(double v) { return u64(std::bit_cast<std::uint64_t>(v)); }

ByteWriter& ByteWriter::raw(std::span<const std::uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

ByteWriter& ByteWriter::zeros(std::size_t count) {
  bytes_.insert(bytes_.end(), count, 0);
  return *this;
}

// Longer text is cut at width and shorter text is padded with zero bytes; "AB" at width 4 gives
// 'A', 'B', 0, 0.
ByteWriter& ByteWriter::text(const std::string& text, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) {
    bytes_.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
  }
  return *this;
}

ByteWriter& ByteWriter::crc16From(std::size_t from) {
  // The CRC covers the bytes from `from` to the current end and is appended low byte first,
  // whatever the writer's order.
  return u16le(crc16Modbus(std::span(bytes_).subspan(from)));
}

ByteWriter& ByteWriter::integer(std::uint64_t v, int width, Order order) {
  for (int i = 0; i < width; ++i) {
    // For v = 0x1234 and width 2, Big uses shifts 8 then 0 and gives 12 34; Little uses 0 then 8
    // and gives 34 12.
    const int shift = 8 * (order == Order::Big ? width - 1 - i : i);
    bytes_.push_back(static_cast<std::uint8_t>(v >> shift));
  }
  return *this;
}

void ByteWriter::patch(std::size_t offset, std::uint64_t v, int width) {
  for (int i = 0; i < width; ++i) {
    const int shift = 8 * (order_ == Order::Big ? width - 1 - i : i);
    // at() throws std::out_of_range if the patch would reach past the bytes written so far.
    bytes_.at(offset + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(v >> shift);
  }
}

std::uint16_t crc16Modbus(std::span<const std::uint8_t> bytes, std::uint16_t seed) {
  std::uint16_t crc = seed;
  for (std::uint8_t b : bytes) {
    crc ^= b;
    for (int bit = 0; bit < 8; ++bit) {
      // Each bit shifts right, and the register is XORed with 0xA001 when the bit shifted out was
      // 1.
      crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
    }
  }
  return crc;
}

std::vector<std::uint8_t> calendarStamp(int year, int month, int day, int hour, int minute,
                                        int second, int fraction, bool daylightSaving) {
  // The year keeps its last two digits (2024 gives 24); the other fields are cast to bytes
  // unchecked.
  return {static_cast<std::uint8_t>(year % 100), static_cast<std::uint8_t>(month),
          static_cast<std::uint8_t>(day),        static_cast<std::uint8_t>(hour),
          static_cast<std::uint8_t>(minute),     static_cast<std::uint8_t>(second),
          static_cast<std::uint8_t>(fraction),   static_cast<std::uint8_t>(daylightSaving ? 1 : 0)};
}

}  // namespace qm::testsupport
