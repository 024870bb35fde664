/*
 * Caches the time texts of consecutive records. texts() splits the seconds only when they differ
 * from the last call's, and split() formats the date only when the day changed. texts() then sets
 * the milliseconds on the shared texts_.
 */
#include "app/bindings/core/time_texts/calendar_time_texts.h"

namespace qm::bindings {

const TimeTexts& CalendarScanTimeTexts::texts(std::int32_t seconds, std::int32_t milliseconds) {
  if (second_ != seconds) {
    second_ = seconds;
    splitOk_ = split(seconds);
  }
  // splitOk_ is kept alongside second_, so a repeated unsplittable second gives empty texts again
  // without a new split.
  if (!splitOk_ || milliseconds < 0 || milliseconds > 999) return empty_;
  setMilliseconds(texts_, milliseconds);
  return texts_;
}

bool CalendarScanTimeTexts::split(std::int32_t seconds) {
  texts_ = {};
  std::int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  split_(seconds, &year, &month, &day, &hour, &minute, &second);
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  if (year == 0 || !date.ok() || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
    return false;
  }
  texts_.clockText = format_.clockText((hour * 60 + minute) * std::int64_t{60} + second);
  if (day_ != date) {
    dateText_ = format_.dateText(date);
    day_ = date;
  }
  texts_.dateText = dateText_;
  return true;
}

}  // namespace qm::bindings
