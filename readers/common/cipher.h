// Key-stream cipher of Sorrel block files and Teal containers. A stream is
// addressed by byte position; the position is all the state a reader carries
// from one part of a stream to the next. Key word 0 stores blocks plain.
#pragma once

#include <cstdint>
#include <span>

namespace qm::readers {

std::uint32_t mix32(std::uint32_t x);

// Key-stream byte at `position` of a stream under key word `key`.
std::uint8_t keystreamByte(std::uint32_t key, std::uint32_t position);

// Enciphers or deciphers (the same step) `bytes` lying at `position` of a
// stream; returns the position after them.
std::uint32_t applyCipher(std::uint32_t key, std::uint32_t position, std::span<std::uint8_t> bytes);

}  // namespace qm::readers
