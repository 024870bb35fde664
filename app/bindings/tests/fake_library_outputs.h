// How the fake reader libraries write their outputs: through pointers a
// caller may leave null, as the libraries accept.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace qm::bindings::test {

template <typename T>
void put(T* out, T value) {
  if (out) *out = value;
}

// Exactly `size` bytes: the text cut to size - 1 and NUL-padded, so that it
// always ends in a NUL.
inline void putTerminated(char* out, const std::string& text, std::size_t size) {
  if (!out) return;
  std::memset(out, 0, size);
  std::memcpy(out, text.data(), std::min(text.size(), size - 1));
}

// Exactly `size` bytes, zero-padded; a text that fills them has no NUL.
inline void putPadded(char* out, const std::string& text, std::size_t size) {
  if (!out) return;
  std::memset(out, 0, size);
  std::memcpy(out, text.data(), std::min(text.size(), size));
}

// `index` names an item of `items`.
template <typename Items>
bool inRange(std::int32_t index, const Items& items) {
  return index >= 0 && static_cast<std::size_t>(index) < items.size();
}

}  // namespace qm::bindings::test
