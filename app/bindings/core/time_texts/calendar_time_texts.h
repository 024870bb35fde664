// Time texts of recorder times whose seconds a reader library splits into
// local calendar parts: the date in the regional short date, the clock with
// the regional separator, "." and the milliseconds in three digits.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/bindings/core/time_texts/recorder_time_text.h"

namespace qm::bindings {

// A library's split of seconds since 1970 into year, month, day, hour,
// minute and second; all 0 for a time it cannot split.
using CalendarSplit = std::function<void(std::int32_t, std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*,
                                         std::int32_t*, std::int32_t*)>;

// For the records of a file, one after the other: neighbouring records
// mostly share their second and nearly always their day, so each second is
// split once and a day's date text is formatted once. A time the library
// cannot split, or milliseconds outside 0 to 999, give empty texts. Traps
// nothing: errors go to the caller's trap.
class CalendarScanTimeTexts {
 public:
  CalendarScanTimeTexts(const CalendarSplit& split, const RecorderTimeFormat& format)
      : split_(split), format_(format) {}

  // The texts of this time, valid until the next call.
  const TimeTexts& texts(std::int32_t seconds, std::int32_t milliseconds);

 private:
  bool split(std::int32_t seconds);

  const CalendarSplit& split_;
  const RecorderTimeFormat& format_;
  std::optional<std::int32_t> second_;  // the second texts_ was split for
  bool splitOk_ = false;
  std::optional<std::chrono::year_month_day> day_;  // the day dateText_ shows
  std::string dateText_;
  TimeTexts texts_;
  TimeTexts empty_;
};

}  // namespace qm::bindings
