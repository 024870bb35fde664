/*
 * Derives each key-stream byte by mixing the key plus the position times a constant, and XORs
 * those bytes into the buffer, so applying the same key and position twice restores the bytes.
 */
#include "testsupport/key_stream.h"

namespace qm::testsupport {
namespace {

std::uint32_t mixWord(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}

}  // namespace

std::uint8_t keyStreamByte(std::uint32_t key, std::uint32_t position) {
  return static_cast<std::uint8_t>(mixWord(key + position * 0x9E3779B9u) & 0xFF);
}

std::uint32_t applyKeyStream(std::span<std::uint8_t> bytes, std::uint32_t key, std::uint32_t position) {
  for (std::uint8_t& b : bytes) {
    if (key != 0) b ^= keyStreamByte(key, position);
    // The position advances even under key 0, so the returned position stays right for a later
    // part.
    ++position;
  }
  return position;
}

}  // namespace qm::testsupport
