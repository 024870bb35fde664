// How the fake reader libraries write their outputs: through pointers a
// caller may leave null, as the libraries accept.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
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

// A time split into calendar fields in UTC, as the libraries' toDateTime
// functions do; every field 0 for a time before 1970.
inline void putCalendarSplit(std::int32_t seconds, std::int32_t* year, std::int32_t* month, std::int32_t* day,
                             std::int32_t* hour, std::int32_t* minute, std::int32_t* second) {
  std::tm parts{};
  const std::time_t when = seconds;
  const bool ok = seconds >= 0 && gmtime_r(&when, &parts);
  put(year, ok ? parts.tm_year + 1900 : 0);
  put(month, ok ? parts.tm_mon + 1 : 0);
  put(day, ok ? parts.tm_mday : 0);
  put(hour, ok ? parts.tm_hour : 0);
  put(minute, ok ? parts.tm_min : 0);
  put(second, ok ? parts.tm_sec : 0);
}

// `index` names an item of `items`.
template <typename Items>
bool inRange(std::int32_t index, const Items& items) {
  return index >= 0 && static_cast<std::size_t>(index) < items.size();
}

}  // namespace qm::bindings::test
