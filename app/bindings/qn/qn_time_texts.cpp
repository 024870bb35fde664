/*
 * Turns QN times into date and clock texts, and clock texts back into milliseconds of the day.
 * QNTimeText makes a one-off QNScanTimeTexts and asks it for a single time. The scanner rounds to
 * tens of milliseconds and splits a whole second through DllQNtoDateTime only when the second
 * changes. It reformats the date only when the day changes and sets the millisecond part on every
 * call. fkt_DateTimeToMsec parses the clock before the last point with the regional format,
 * appends the digits after it, and reports any failure through its trap.
 */
#include "app/bindings/qn/qn_time_texts.h"

#include <charconv>
#include <limits>
#include <stdexcept>

#include "app/services/reports/error_report.h"
#include "app/services/program/program_context.h"

namespace qm::bindings {

TimeTexts QNTimeText(const QNFunctions& functions, const RecorderTimeFormat& format, std::int32_t seconds,
                     std::int32_t milliseconds) {
  return QNScanTimeTexts(functions, format).texts(seconds, milliseconds);
}

const TimeTexts& QNScanTimeTexts::texts(std::int32_t seconds, std::int32_t milliseconds) {
  const std::int64_t rounded = roundedToTens(std::int64_t{seconds} * 1000 + milliseconds);
  std::int64_t wholeSeconds = rounded / 1000;
  std::int64_t rest = rounded % 1000;
  // Division truncates toward zero, so a negative total leaves a negative rest; borrowing a second
  // keeps rest in 0..999, e.g. -250 ms becomes second -1 with rest 750.
  if (rest < 0) {
    rest += 1000;
    --wholeSeconds;
  }
  // second_ starts empty, so the first call always splits; a failed split is not retried until the
  // second changes.
  if (second_ != wholeSeconds) {
    second_ = wholeSeconds;
    splitOk_ = split(wholeSeconds);
  }
  if (splitOk_) setMilliseconds(texts_, rest);
  return texts_;
}

bool QNScanTimeTexts::split(std::int64_t wholeSeconds) {
  texts_ = {};
  if (wholeSeconds < std::numeric_limits<std::int32_t>::min() || wholeSeconds > std::numeric_limits<std::int32_t>::max()) {
    return false;
  }
  std::int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  functions_.DllQNtoDateTime(static_cast<std::int32_t>(wholeSeconds), &year, &month, &day, &hour, &minute, &second);
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  // A year of 0 or an impossible date counts as unsplittable, and texts_ stays empty.
  if (year == 0 || !date.ok()) return false;
  texts_.clockText = format_.clockText((hour * 60 + minute) * std::int64_t{60} + second);
  if (day_ != date) {
    dateText_ = format_.dateText(date);
    day_ = date;
  }
  texts_.dateText = dateText_;
  return true;
}

std::int32_t fkt_DateTimeToMsec(services::ProgramContext& context, const std::string& clockMsText,
                                const std::string& /*dateText*/) {
  services::Trap trap(context, "fkt_DateTimeToMsec of Modul DllQNFileAccess");
  try {
    trap.step(10);
    const std::size_t point = clockMsText.rfind('.');
    if (point == std::string::npos) throw std::invalid_argument("no milliseconds in the clock text: " + clockMsText);
    trap.step(20);
    const auto clock = RecorderTimeFormat(context.regionalSettings).parseClock(clockMsText.substr(0, point));
    if (!clock) throw std::invalid_argument("not a clock text: " + clockMsText);
    trap.step(30);
    // The leading digits of the millisecond part, as many as there are.
    std::int32_t milliseconds = 0;
    const char* first = clockMsText.data() + point + 1;
    // from_chars stops at the first non-digit and leaves 0 when no digit follows; the digits count
    // as they stand, so ".25" adds 25, not 250.
    std::from_chars(first, clockMsText.data() + clockMsText.size(), milliseconds);
    return *clock * 1000 + milliseconds;
  } catch (...) {
    trap.report();
    // Any throw is reported once and gives 0, the same result as midnight with 0 ms.
    return 0;
  }
}

}  // namespace qm::bindings
