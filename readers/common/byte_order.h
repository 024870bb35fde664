// Byte-order conversion of recorder fields. Recorder files say their order
// (or are fixed big-endian); hosts are converted to and from it here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qm::readers {

enum class Endian { Little, Big };

constexpr std::uint16_t byteSwap16(std::uint16_t v) {
  return static_cast<std::uint16_t>((v << 8) | (v >> 8));
}
constexpr std::uint32_t byteSwap32(std::uint32_t v) {
  return (v << 24) | ((v << 8) & 0x00FF0000u) | ((v >> 8) & 0x0000FF00u) | (v >> 24);
}
constexpr std::uint64_t byteSwap64(std::uint64_t v) {
  return (static_cast<std::uint64_t>(byteSwap32(static_cast<std::uint32_t>(v))) << 32) |
         byteSwap32(static_cast<std::uint32_t>(v >> 32));
}

// Loads an unsigned integer of N bytes stored in the given order.
template <typename T>
T loadUnsigned(const std::uint8_t* p, Endian order) {
  T v = 0;
  if (order == Endian::Big) {
    for (std::size_t i = 0; i < sizeof(T); ++i) v = static_cast<T>((v << 8) | p[i]);
  } else {
    for (std::size_t i = sizeof(T); i-- > 0;) v = static_cast<T>((v << 8) | p[i]);
  }
  return v;
}

// Stores an unsigned integer of N bytes in the given order.
template <typename T>
void storeUnsigned(std::uint8_t* p, T v, Endian order) {
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    const std::size_t at = order == Endian::Big ? sizeof(T) - 1 - i : i;
    p[at] = static_cast<std::uint8_t>(v & 0xFF);
    v = static_cast<T>(v >> 8);
  }
}

// In-place conversions between big-endian file order and host order, used
// where a decoded record is kept as the file's byte image. Each is its own
// inverse on a little-endian host; both names exist so call sites say which
// way they go.
void bigToHost64(void* value);         // a 64-bit value: all 8 bytes reversed
void hostToBig64(void* value);
void bigToHostPair16(void* pair);      // two consecutive 16-bit values
void hostToBigPair16(void* pair);
void bigToHostSecondsForm(void* stamp);  // u32 seconds, u16 unit, i16 value
void hostToBigSecondsForm(void* stamp);

// Size rounded up to the next multiple of 4; 0 stays 0.
constexpr std::uint32_t roundUp4(std::uint32_t size) { return (size + 3u) & ~3u; }

}  // namespace qm::readers
