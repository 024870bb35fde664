// The key stream of the block cipher that Sorrel block files and Teal
// containers share, written from its description for the test builders.
#pragma once

#include <cstdint>
#include <span>

namespace qm::testsupport {

// Key-stream byte at `position` of a stream under `key`.
std::uint8_t keyStreamByte(std::uint32_t key, std::uint32_t position);

// Enciphers (or deciphers) bytes that start at `position` of their stream;
// key 0 leaves them plain. Returns the position after the last byte, so a
// stream may be written in parts.
std::uint32_t applyKeyStream(std::span<std::uint8_t> bytes, std::uint32_t key, std::uint32_t position = 0);

}  // namespace qm::testsupport
