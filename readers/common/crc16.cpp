/*
 * Computes CRC-16 one byte at a time with a 256-entry table built at compile time from the
 * reflected polynomial. crc16Update carries the whole running value from byte to byte, so results
 * chain across buffers.
 */
#include "readers/common/crc16.h"

#include <array>

namespace qm::readers {
namespace {

// Reflected form of polynomial 0x8005.
constexpr std::uint16_t kReflectedPolynomial = 0xA001;

// Entry i is byte i run through eight right shifts. Each shift also XORs in the polynomial when
// the bit shifted out was 1.
constexpr std::array<std::uint16_t, 256> makeTable() {
  std::array<std::uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    std::uint16_t crc = static_cast<std::uint16_t>(i);
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ kReflectedPolynomial)
                      : static_cast<std::uint16_t>(crc >> 1);
    }
    table[i] = crc;
  }
  return table;
}

constexpr auto kTable = makeTable();

}  // namespace

std::uint16_t crc16Update(std::uint16_t seed, std::size_t length, const std::uint8_t* bytes) {
  std::uint16_t crc = seed;
  for (std::size_t i = 0; i < length; ++i) {
    crc = static_cast<std::uint16_t>(kTable[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8));
  }
  return crc;
}

}  // namespace qm::readers
