// Bounded reads from a file image: every access is checked against the
// image, so a damaged count or offset can never reach memory outside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <bit>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>

#include "readers/common/byte_order.h"

namespace qm::readers {

// Thrown when a read reaches past the image; exports turn it into their
// family's "damaged file" status.
class OutOfBounds : public std::out_of_range {
 public:
  OutOfBounds(std::size_t offset, std::size_t length, std::size_t size);
};

class ByteView {
 public:
  ByteView() = default;
  explicit ByteView(std::span<const std::uint8_t> bytes, Endian order = Endian::Little)
      : bytes_(bytes), order_(order) {}

  std::size_t size() const { return bytes_.size(); }
  Endian order() const { return order_; }
  const std::uint8_t* data() const { return bytes_.data(); }

  // True when [offset, offset + length) lies inside the image.
  bool has(std::size_t offset, std::size_t length) const {
    return offset <= bytes_.size() && length <= bytes_.size() - offset;
  }

  std::uint8_t u8(std::size_t offset) const { return *at(offset, 1); }
  std::int8_t i8(std::size_t offset) const { return static_cast<std::int8_t>(u8(offset)); }

  // Fields in the view's own byte order.
  std::uint16_t u16(std::size_t offset) const { return load<std::uint16_t>(offset, order_); }
  std::uint32_t u32(std::size_t offset) const { return load<std::uint32_t>(offset, order_); }
  std::uint64_t u64(std::size_t offset) const { return load<std::uint64_t>(offset, order_); }
  std::int16_t i16(std::size_t offset) const { return static_cast<std::int16_t>(u16(offset)); }
  std::int32_t i32(std::size_t offset) const { return static_cast<std::int32_t>(u32(offset)); }
  std::int64_t i64(std::size_t offset) const { return static_cast<std::int64_t>(u64(offset)); }
  float f32(std::size_t offset) const { return std::bit_cast<float>(u32(offset)); }
  double f64(std::size_t offset) const { return std::bit_cast<double>(u64(offset)); }

  // Fields whose order is fixed whatever the view's order (CRC words).
  std::uint16_t u16le(std::size_t offset) const { return load<std::uint16_t>(offset, Endian::Little); }
  std::uint16_t u16be(std::size_t offset) const { return load<std::uint16_t>(offset, Endian::Big); }
  std::uint32_t u32le(std::size_t offset) const { return load<std::uint32_t>(offset, Endian::Little); }
  std::uint32_t u32be(std::size_t offset) const { return load<std::uint32_t>(offset, Endian::Big); }

  std::span<const std::uint8_t> bytes(std::size_t offset, std::size_t length) const {
    return {at(offset, length), length};
  }
  ByteView sub(std::size_t offset, std::size_t length) const {
    return ByteView(bytes(offset, length), order_);
  }
  ByteView sub(std::size_t offset) const { return sub(offset, remaining(offset)); }

  // Bytes from offset to the end; throws when offset lies beyond the end.
  std::size_t remaining(std::size_t offset) const {
    if (offset > bytes_.size()) throw OutOfBounds(offset, 0, bytes_.size());
    return bytes_.size() - offset;
  }

  // A fixed-width text field up to its first NUL (or the whole width).
  std::string text(std::size_t offset, std::size_t width) const;

 private:
  const std::uint8_t* at(std::size_t offset, std::size_t length) const {
    if (!has(offset, length)) throw OutOfBounds(offset, length, bytes_.size());
    return bytes_.data() + offset;
  }
  template <typename T>
  T load(std::size_t offset, Endian order) const {
    return loadUnsigned<T>(at(offset, sizeof(T)), order);
  }

  std::span<const std::uint8_t> bytes_;
  Endian order_ = Endian::Little;
};

}  // namespace qm::readers
