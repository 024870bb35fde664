/*
 * Derives each key-stream byte from the key and the byte's position alone, so any part of a stream
 * deciphers without the bytes before it.
 */
#include "readers/common/cipher.h"

namespace qm::readers {
namespace {

constexpr std::uint32_t kGoldenRatio = 0x9E3779B9;

}  // namespace

std::uint32_t mix32(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}

std::uint8_t keystreamByte(std::uint32_t key, std::uint32_t position) {
  return static_cast<std::uint8_t>(mix32(key + position * kGoldenRatio) & 0xFF);
}

std::uint32_t applyCipher(std::uint32_t key, std::uint32_t position, std::span<std::uint8_t> bytes) {
  // Key 0 leaves the bytes as they are but still advances the position, as enciphered blocks do.
  if (key == 0) return position + static_cast<std::uint32_t>(bytes.size());
  for (auto& b : bytes) b ^= keystreamByte(key, position++);
  return position;
}

}  // namespace qm::readers
