// Writing through the caller's output pointers: every pointer may be null
// (skipped), texts never take more than their published size.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace qm::readers::sorrel {

template <typename T, typename V>
void put(T* out, V value) {
  if (out) *out = static_cast<T>(value);
}

// A 64-bit value as two 32-bit words, low word first.
inline void putWords(std::int32_t* out, std::uint64_t value) {
  if (!out) return;
  out[0] = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  out[1] = static_cast<std::int32_t>(static_cast<std::uint32_t>(value >> 32));
}

// A text into exactly `width` bytes: cut at its first NUL or the width,
// zero-padded, unterminated when it fills the width.
inline void putField(char* out, std::string_view text, std::size_t width) {
  if (!out) return;
  const std::size_t n = std::min(std::min(text.find('\0'), text.size()), width);
  if (n > 0) std::memcpy(out, text.data(), n);
  std::memset(out + n, 0, width - n);
}

// A text cut to size - 1 and always terminated.
inline void putTerminated(char* out, std::string_view text, std::size_t size) {
  if (!out || size == 0) return;
  const std::size_t n = std::min(text.size(), size - 1);
  if (n > 0) std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace qm::readers::sorrel
