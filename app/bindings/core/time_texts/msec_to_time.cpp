/*
 * Moves a running time of day and its short date on past midnight, then builds the time texts.
 * daysLater reads the date text back with the regional picture and adds days through sys_days. It
 * throws when the text does not parse, and the procedure's trap reports that.
 */
#include "app/bindings/core/time_texts/msec_to_time.h"

#include <stdexcept>

#include "app/services/reports/error_report.h"
#include "app/services/program/program_context.h"

namespace qm::bindings {
namespace {

std::chrono::year_month_day daysLater(const RecorderTimeFormat& format, const std::string& dateText,
                                      std::int64_t days) {
  const auto date = format.parseDate(dateText);
  if (!date) throw std::invalid_argument("not a date in the short date format: " + dateText);
  return std::chrono::sys_days(*date) + std::chrono::days(days);
}

}  // namespace

bool fkt_MsecToTime(services::ProgramContext& context, const RecorderTimeFormat& format, std::int64_t& msOfDay,
                    std::string& currentDate, TimeTexts& texts) {
  services::Trap trap(context, "fkt_MsecToTime of Modul DllQNFileAccess");
  try {
    trap.step(10);
    if (msOfDay < 0) throw std::invalid_argument("negative time of day");
    trap.step(20);
    if (msOfDay >= kMillisecondsPerDay) {
      // Whole days move the date together: 2 * 86'400'000 + 10 moves it two days on and leaves 10.
      currentDate = format.dateText(daysLater(format, currentDate, msOfDay / kMillisecondsPerDay));
      msOfDay %= kMillisecondsPerDay;
    }
    trap.step(30);
    const std::int64_t rounded = roundedToTens(msOfDay);
    TimeTexts result;
    // 86'399'995 rounds to a full day, so the texts show 00:00:00.000 on the next date. msOfDay
    // and currentDate stay as they were.
    if (rounded == kMillisecondsPerDay) {
      result = format.clockTexts(0);
      result.dateText = format.dateText(daysLater(format, currentDate, 1));
    } else {
      result = format.clockTexts(rounded);
      result.dateText = currentDate;
    }
    texts = std::move(result);
    return true;
  } catch (...) {
    trap.report();
    return false;
  }
}

}  // namespace qm::bindings
