// CRC-16 that guards every recorder file (the CRC-16/MODBUS form).
#pragma once

#include <cstddef>
#include <cstdint>

namespace qm::readers {

// Every caller starts with this seed and compares the raw result with the
// stored word; there is no final XOR.
inline constexpr std::uint16_t kCrc16Start = 0xFFFF;

// Continues a CRC-16 over `length` bytes; a length of 0 returns the seed, so a
// computation may be split over several buffers.
std::uint16_t crc16Update(std::uint16_t seed, std::size_t length, const std::uint8_t* bytes);

}  // namespace qm::readers
