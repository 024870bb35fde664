/*
 * Formats dates and clocks with the regional short date picture and time separator, and reads them
 * back. dateText fills a std::tm for services::shortDateText, and clockText fills one for
 * services::timeText. clockTexts splits rounded milliseconds into a clock and a three-digit text
 * through setMilliseconds. parseDate walks the picture in runs of one letter and consumes the text
 * field by field with number().
 */
#include "app/bindings/core/time_texts/recorder_time_text.h"

#include <cctype>
#include <ctime>
#include <stdexcept>

#include "app/services/helpers/clock_text.h"
#include "app/services/helpers/regional_settings.h"

namespace qm::bindings {
namespace {

using namespace std::chrono;

constexpr char kDefaultPicture[] = "yyyy-MM-dd";
constexpr char kDefaultSeparator[] = ":";
constexpr int kTwoDigitYearPivot = 30;  // 00-29: 2000s, 30-99: 1900s

// Reads up to `maxDigits` digits at `at`; nothing when none stands there.
std::optional<int> number(const std::string& text, std::size_t& at, std::size_t maxDigits) {
  int value = 0;
  std::size_t read = 0;
  // Reading stops at a non-digit, the end of the text or maxDigits, so "2/3" with a maximum of 2
  // reads 2 and leaves at on the slash.
  while (at < text.size() && read < maxDigits && std::isdigit(static_cast<unsigned char>(text[at]))) {
    value = value * 10 + (text[at] - '0');
    ++at;
    ++read;
  }
  if (read == 0) return std::nullopt;
  return value;
}

}  // namespace

std::int64_t roundedToTens(std::int64_t milliseconds) {
  // Integer division truncates toward zero, so adding or taking 5 first rounds halves away from
  // zero. 995 gives 100 tens, that is 1000, and -15 gives -2 tens, that is -20.
  const std::int64_t tens = (milliseconds >= 0 ? milliseconds + 5 : milliseconds - 5) / 10;
  return tens * 10;
}

void setMilliseconds(TimeTexts& texts, std::int64_t milliseconds) {
  // The digits hold only for 0 to 999; for example, 375 gives 3, 7 and 5.
  const char digits[] = {static_cast<char>('0' + milliseconds / 100), static_cast<char>('0' + milliseconds / 10 % 10),
                         static_cast<char>('0' + milliseconds % 10)};
  texts.msText.assign(digits, sizeof digits);
  texts.clockMsText.assign(texts.clockText).append(1, '.').append(texts.msText);
}

RecorderTimeFormat::RecorderTimeFormat(const services::clsRegionalSettings& regional)
    : RecorderTimeFormat(regional.ShortDate(), regional.TimeSeparator()) {}

RecorderTimeFormat::RecorderTimeFormat(std::string shortDatePicture, std::string timeSeparator)
    : picture_(shortDatePicture.empty() ? kDefaultPicture : std::move(shortDatePicture)),
      separator_(timeSeparator.empty() ? kDefaultSeparator : std::move(timeSeparator)) {}

std::string RecorderTimeFormat::dateText(year_month_day date) const {
  if (!date.ok()) throw std::invalid_argument("not a calendar day");
  std::tm when{};
  when.tm_year = static_cast<int>(date.year()) - 1900;
  when.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
  when.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
  // c_encoding counts Sunday as 0, as tm_wday does, so a picture with a weekday name gets the
  // right day.
  when.tm_wday = static_cast<int>(weekday(sys_days(date)).c_encoding());
  return services::shortDateText(when, picture_);
}

TimeTexts RecorderTimeFormat::clockTexts(std::int64_t roundedMsOfDay) const {
  TimeTexts texts;
  texts.clockText = clockText(roundedMsOfDay / 1000);
  setMilliseconds(texts, roundedMsOfDay % 1000);
  return texts;
}

std::string RecorderTimeFormat::clockText(std::int64_t secondOfDay) const {
  std::tm when{};
  when.tm_hour = static_cast<int>(secondOfDay / 3600);
  when.tm_min = static_cast<int>(secondOfDay % 3600 / 60);
  when.tm_sec = static_cast<int>(secondOfDay % 60);
  return services::timeText(when, separator_, true);
}

std::optional<year_month_day> RecorderTimeFormat::parseDate(const std::string& text) const {
  std::optional<int> dayValue, monthValue, yearValue;
  std::size_t at = 0;
  for (std::size_t i = 0; i < picture_.size();) {
    const char letter = picture_[i];
    std::size_t count = 1;
    while (i + count < picture_.size() && picture_[i + count] == letter) ++count;
    i += count;
    if (letter == 'd' && count >= 3) {
      while (at < text.size() && std::isalpha(static_cast<unsigned char>(text[at]))) ++at;
    } else if (letter == 'd' || letter == 'M') {
      if (count >= 3) return std::nullopt;  // month names are not read back
      (letter == 'd' ? dayValue : monthValue) = number(text, at, 2);
      if (!(letter == 'd' ? dayValue : monthValue)) return std::nullopt;
    } else if (letter == 'y') {
      yearValue = number(text, at, count >= 3 ? 4 : 2);
      if (!yearValue) return std::nullopt;
      // A short year below 30 gets 2000 added and any other gets 1900: 10 gives 2010 and 99 gives
      // 1999.
      if (count < 3) *yearValue += *yearValue < kTwoDigitYearPivot ? 2000 : 1900;
    } else {
      // Any other character of the picture, such as the dots of dd.MM.yyyy, must appear literally
      // in the text, as often as it does in the picture.
      for (std::size_t k = 0; k < count; ++k, ++at) {
        if (at >= text.size() || text[at] != letter) return std::nullopt;
      }
    }
  }
  // Text left over, such as the x of 31.12.2010x, or a field that never appeared fails here.
  // date.ok() then rejects days such as 31.02.
  if (at != text.size() || !dayValue || !monthValue || !yearValue) return std::nullopt;
  const year_month_day date{year(*yearValue), month(static_cast<unsigned>(*monthValue)),
                            day(static_cast<unsigned>(*dayValue))};
  if (!date.ok()) return std::nullopt;
  return date;
}

std::optional<std::int32_t> RecorderTimeFormat::parseClock(const std::string& text) const {
  std::size_t at = 0;
  const auto hours = number(text, at, 2);
  if (!hours || text.compare(at, separator_.size(), separator_) != 0) return std::nullopt;
  at += separator_.size();
  const auto minutes = number(text, at, 2);
  if (!minutes || text.compare(at, separator_.size(), separator_) != 0) return std::nullopt;
  at += separator_.size();
  const auto seconds = number(text, at, 2);
  // The ranges are checked only after all three fields and both separators have matched.
  if (!seconds || at != text.size() || *hours > 23 || *minutes > 59 || *seconds > 59) return std::nullopt;
  return *hours * 3600 + *minutes * 60 + *seconds;
}

}  // namespace qm::bindings
