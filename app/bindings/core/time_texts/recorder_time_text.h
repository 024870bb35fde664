// The date and clock texts of recorder times: the date in the regional short
// date format, the clock as hours, minutes and seconds joined by the regional
// time separator, then "." and the milliseconds rounded to tens in three
// digits (14:05:09.120).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace qm::services {
class clsRegionalSettings;
}

namespace qm::bindings {

inline constexpr std::int64_t kMillisecondsPerDay = 86'400'000;

struct TimeTexts {
  std::string dateText;
  std::string clockMsText;  // clockText, ".", msText
  std::string clockText;
  std::string msText;
  std::string fullText() const { return dateText + " " + clockMsText; }
};

// Rounded half away from zero to a multiple of ten.
std::int64_t roundedToTens(std::int64_t milliseconds);

// Sets msText (0 to 999 as three digits) and clockMsText of texts whose
// clockText is already set.
void setMilliseconds(TimeTexts& texts, std::int64_t milliseconds);

// The regional formats, read once for a whole procedure.
class RecorderTimeFormat {
 public:
  explicit RecorderTimeFormat(const services::clsRegionalSettings& regional);
  // An empty picture gives yyyy-MM-dd, an empty separator ":".
  RecorderTimeFormat(std::string shortDatePicture, std::string timeSeparator);

  // Throws std::invalid_argument for a day that is no calendar day.
  std::string dateText(std::chrono::year_month_day date) const;
  // The clock texts of a time of day already rounded to tens (0 to one day
  // less 10 ms); the date text stays empty.
  TimeTexts clockTexts(std::int64_t roundedMsOfDay) const;
  // Hours, minutes and seconds of a second of the day (0 to 86399).
  std::string clockText(std::int64_t secondOfDay) const;

  // A date text in the short date format back as a date: numeric day, month
  // and year fields (a two-digit year is 1930 to 2029), weekday names
  // skipped; nothing when the text does not fit the format.
  std::optional<std::chrono::year_month_day> parseDate(const std::string& text) const;
  // A clock text (hours, minutes, seconds) back as seconds of the day;
  // nothing when the text is none.
  std::optional<std::int32_t> parseClock(const std::string& text) const;

 private:
  std::string picture_;
  std::string separator_;
};

}  // namespace qm::bindings
