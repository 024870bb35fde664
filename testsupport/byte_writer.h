// Builds recorder files for tests, byte by byte, straight from the format
// descriptions. Deliberately shares no code with the readers, so a reader
// fault cannot hide behind the same fault in the file it is tested with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qm::testsupport {

enum class Order { Little, Big };

class ByteWriter {
 public:
  explicit ByteWriter(Order order = Order::Little) : order_(order) {}

  Order order() const { return order_; }
  void setOrder(Order order) { order_ = order; }
  std::size_t size() const { return bytes_.size(); }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

  // Integers in the writer's current order.
  ByteWriter& u8(std::uint8_t v);
  ByteWriter& u16(std::uint16_t v) { return integer(v, 2, order_); }
  ByteWriter& u32(std::uint32_t v) { return integer(v, 4, order_); }
  ByteWriter& u64(std::uint64_t v) { return integer(v, 8, order_); }
  ByteWriter& i16(std::int16_t v) { return u16(static_cast<std::uint16_t>(v)); }
  ByteWriter& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
  ByteWriter& i64(std::int64_t v) { return u64(static_cast<std::uint64_t>(v)); }
  ByteWriter& f32(float v);
  ByteWriter& f64(double v);
  // Integers in a fixed order whatever the writer's (CRC words, fixed fields).
  ByteWriter& u16le(std::uint16_t v) { return integer(v, 2, Order::Little); }
  ByteWriter& u16be(std::uint16_t v) { return integer(v, 2, Order::Big); }
  ByteWriter& u32le(std::uint32_t v) { return integer(v, 4, Order::Little); }
  ByteWriter& u32be(std::uint32_t v) { return integer(v, 4, Order::Big); }

  ByteWriter& raw(std::span<const std::uint8_t> bytes);
  ByteWriter& zeros(std::size_t count);
  // A fixed-width text field: the text cut to `width`, zero-padded.
  ByteWriter& text(const std::string& text, std::size_t width);

  // Overwrites an integer already written, in the writer's order.
  void patchU16(std::size_t offset, std::uint16_t v) { patch(offset, v, 2); }
  void patchU32(std::size_t offset, std::uint32_t v) { patch(offset, v, 4); }
  void patchU64(std::size_t offset, std::uint64_t v) { patch(offset, v, 8); }

  // Appends the CRC-16/MODBUS of the bytes from `from` to the end, low byte first.
  ByteWriter& crc16From(std::size_t from);

 private:
  ByteWriter& integer(std::uint64_t v, int width, Order order);
  void patch(std::size_t offset, std::uint64_t v, int width);

  std::vector<std::uint8_t> bytes_;
  Order order_;
};

// CRC-16/MODBUS computed bit by bit (seed 0xFFFF, reflected 0x8005, no final XOR).
std::uint16_t crc16Modbus(std::span<const std::uint8_t> bytes, std::uint16_t seed = 0xFFFF);

// An 8-byte calendar stamp: two-digit year, month, day, hour, minute,
// second, fraction byte, daylight-saving byte.
std::vector<std::uint8_t> calendarStamp(int year, int month, int day, int hour, int minute,
                                        int second, int fraction = 0, bool daylightSaving = false);

}  // namespace qm::testsupport
