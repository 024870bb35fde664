// Recorder times as seconds the library splits into local calendar parts and
// eighths of a second (the Vel and Lumo libraries), for the records of a file
// one after the other: the date in the regional short date, the clock with the
// regional separator, "." and eighths x 125 in three digits (3 eighths give
// 375). A time the library cannot split, or eighths outside 0 to 7, give empty
// texts. Traps nothing: errors go to the caller's trap.
#pragma once

#include <cstdint>
#include <string>

#include "app/bindings/core/time_texts/calendar_time_texts.h"

namespace qm::bindings {

class EighthsScanTimeTexts {
 public:
  // Keeps a reference to `split`. With `noTimeAtOrBelowZero` a time of 0 or
  // less means none was recorded and gives empty texts too.
  EighthsScanTimeTexts(const CalendarSplit& split, const RecorderTimeFormat& format, bool noTimeAtOrBelowZero)
      : scan_(split, format), noTimeAtOrBelowZero_(noTimeAtOrBelowZero) {}

  // The texts of this time, valid until the next call.
  const TimeTexts& texts(std::int32_t seconds, std::int32_t eighths);
  // The date and the clock with milliseconds of a library time: unsigned
  // seconds, which the split takes as int32.
  void dateAndClock(std::uint32_t seconds, std::int32_t eighths, std::string& date, std::string& clock) {
    const TimeTexts& t = texts(static_cast<std::int32_t>(seconds), eighths);
    date = t.dateText;
    clock = t.clockMsText;
  }

 private:
  CalendarScanTimeTexts scan_;
  TimeTexts empty_;
  bool noTimeAtOrBelowZero_;
};

}  // namespace qm::bindings
