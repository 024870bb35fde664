// VelTimeText: Vel times (seconds split by the library into local calendar
// parts, and eighths of a second) as date and clock texts.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "app/bindings/recorder_time_text.h"
#include "app/bindings/vel_functions.h"

namespace qm::bindings {

// The date in the regional short date, the clock with the regional
// separator, "." and eighths x 125 in three digits. A time the library
// cannot split, or eighths outside 0 to 7, give empty texts. Traps nothing:
// errors go to the caller's trap.
TimeTexts VelTimeText(const VelFunctions& functions, const RecorderTimeFormat& format, std::int32_t seconds,
                      std::int32_t eighths);

// VelTimeText for the records of a file, one after the other: neighbouring
// records mostly share their second and nearly always their day, so each
// second is split once and a day's date text is formatted once.
class VelScanTimeTexts {
 public:
  VelScanTimeTexts(const VelFunctions& functions, const RecorderTimeFormat& format)
      : functions_(functions), format_(format) {}

  // The texts of this time, valid until the next call.
  const TimeTexts& texts(std::int32_t seconds, std::int32_t eighths);

 private:
  bool split(std::int32_t seconds);

  const VelFunctions& functions_;
  const RecorderTimeFormat& format_;
  std::optional<std::int32_t> second_;  // the second texts_ was split for
  bool splitOk_ = false;
  std::optional<std::chrono::year_month_day> day_;  // the day dateText_ shows
  std::string dateText_;
  TimeTexts texts_;
  TimeTexts empty_;
};

}  // namespace qm::bindings
