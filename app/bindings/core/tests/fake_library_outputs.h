// How the fake reader libraries write their outputs: through pointers a
// caller may leave null, as the libraries accept.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace qm::bindings::test {

template <typename T, typename V>
void put(T* out, V value) {
  if (out) *out = static_cast<T>(value);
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

// How many of `count` records from `first` a data call delivers: no more
// than the `kept` records hold, none at or beyond record `limit`.
inline std::int32_t deliveredCount(std::int32_t first, std::int32_t count, std::size_t kept, std::int32_t limit) {
  const std::int64_t end =
      std::min<std::int64_t>({std::int64_t{first} + count, static_cast<std::int64_t>(kept), std::int64_t{limit}});
  return static_cast<std::int32_t>(std::max<std::int64_t>(end - first, 0));
}

// `n` values of `source` from `first` into `out` as the libraries write
// them: 4 bytes a value when `wide`, else 2.
inline void putSampleValues(const std::vector<std::int32_t>& source, std::int32_t first, std::int32_t n, bool wide,
                            void* out) {
  for (std::int32_t k = 0; k < n; ++k) {
    const std::int32_t v = source[static_cast<std::size_t>(first + k)];
    if (wide) {
      std::memcpy(static_cast<char*>(out) + 4 * k, &v, 4);
    } else {
      const auto narrow = static_cast<std::int16_t>(v);
      std::memcpy(static_cast<char*>(out) + 2 * k, &narrow, 2);
    }
  }
}

// The times of `count` records from `first`, of those `seconds` and
// `eighths` hold; how many were written.
inline std::int32_t putSampleTimes(const std::vector<std::uint32_t>& seconds, const std::vector<std::int32_t>& eighths,
                                   std::int32_t first, std::int32_t count, std::uint32_t* secondsOut,
                                   std::int32_t* eighthsOut) {
  const std::int64_t end = std::min<std::int64_t>(std::int64_t{first} + count, seconds.size());
  const std::int32_t n = static_cast<std::int32_t>(std::max<std::int64_t>(end - first, 0));
  std::copy_n(seconds.begin() + first, n, secondsOut);
  std::copy_n(eighths.begin() + first, n, eighthsOut);
  return n;
}

}  // namespace qm::bindings::test
