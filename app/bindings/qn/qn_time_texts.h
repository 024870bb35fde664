// The time texts of the QN binding: QN times (seconds since 1970 and
// milliseconds) as date and clock texts, and clock texts back as
// milliseconds of the day.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "app/bindings/qn/qn_functions.h"
#include "app/bindings/core/time_texts/recorder_time_text.h"

namespace qm::services {
struct ProgramContext;
}

namespace qm::bindings {

// The local date and clock of the time, split by the library's
// DllQNtoDateTime, after rounding the whole time to tens of milliseconds (so
// 12:00:00.999 reads 12:00:01.000). A time the library cannot split gives
// empty texts. Traps nothing: errors go to the caller's trap.
TimeTexts QNTimeText(const QNFunctions& functions, const RecorderTimeFormat& format, std::int32_t seconds,
                     std::int32_t milliseconds);

// QNTimeText for the scans of a FIFO, one after the other. Neighbouring scans
// mostly share their second and nearly always their day, so the library
// splits each second once and a day's date text is formatted once.
class QNScanTimeTexts {
 public:
  QNScanTimeTexts(const QNFunctions& functions, const RecorderTimeFormat& format)
      : functions_(functions), format_(format) {}

  // The texts of this time, valid until the next call.
  const TimeTexts& texts(std::int32_t seconds, std::int32_t milliseconds);

 private:
  // The date and clock texts of a whole second; false (texts empty) when the
  // library cannot split it.
  bool split(std::int64_t wholeSeconds);

  const QNFunctions& functions_;
  const RecorderTimeFormat& format_;
  std::optional<std::int64_t> second_;  // the whole second texts_ was split for
  bool splitOk_ = false;
  std::optional<std::chrono::year_month_day> day_;  // the day dateText_ shows
  std::string dateText_;
  TimeTexts texts_;
};

// Milliseconds of the day of a clock text with milliseconds (12:30:05.250
// gives 45005250). The date text adds nothing: every caller passes an empty
// one. A text that is no such clock is reported as "fkt_DateTimeToMsec of
// Modul DllQNFileAccess" and gives 0.
std::int32_t fkt_DateTimeToMsec(services::ProgramContext& context, const std::string& clockMsText,
                                const std::string& dateText);

}  // namespace qm::bindings
