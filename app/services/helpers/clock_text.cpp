/*
 * Formats calendar times as text. localCalendar turns a clock point into local calendar fields,
 * shortDateText walks a date picture run by run, and timeText joins two-digit hours, minutes and
 * seconds. logStamp and shortTimeText read the picture and separator from a regional profile and
 * treat a failing read as empty, which the formatters turn into their defaults, yyyy-MM-dd and a
 * colon.
 */
#include "app/services/helpers/clock_text.h"

#include <array>
#include <cstdio>

namespace qm::services {
namespace {

constexpr std::array<const char*, 7> kWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 12> kMonths = {"January", "February", "March",     "April",   "May",      "June",
                                                 "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kIsoPicture = "yyyy-MM-dd";

// Non-negative values keep their last two decimal digits, so 2024 gives 24 and 7 gives 07;
// negatives go through snprintf, where value % 100 keeps the sign, so -5 gives -5.
std::string twoDigits(int value) {
  // Written directly: clock texts are made for every sample row.
  if (value >= 0) return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value % 100);
  return text;
}

// One run of the same picture letter.
std::string field(char letter, std::size_t count, const std::tm& when) {
  switch (letter) {
    case 'd':
      // Four or more letters give the full name, three its first three letters, two a padded
      // number and one the bare number; dd on the 5th gives 05, d gives 5.
      if (count >= 4) return kWeekdays.at(static_cast<std::size_t>(when.tm_wday));
      if (count == 3) return std::string(kWeekdays.at(static_cast<std::size_t>(when.tm_wday))).substr(0, 3);
      return count == 2 ? twoDigits(when.tm_mday) : std::to_string(when.tm_mday);
    case 'M':
      if (count >= 4) return kMonths.at(static_cast<std::size_t>(when.tm_mon));
      if (count == 3) return std::string(kMonths.at(static_cast<std::size_t>(when.tm_mon))).substr(0, 3);
      return count == 2 ? twoDigits(when.tm_mon + 1) : std::to_string(when.tm_mon + 1);
    case 'y':
      // yyy counts as yyyy, and y and yy both give two digits, so 2024 becomes 24.
      return count >= 3 ? std::to_string(when.tm_year + 1900) : twoDigits(when.tm_year + 1900);
    default:
      // Any other character is copied as often as it repeats, so separators such as dots or
      // slashes pass through unchanged.
      return std::string(count, letter);
  }
}

// A profile that cannot be read gives the fallback format.
std::string profileText(const platform::RegionalProfile& profile, const char* key) {
  // Any exception from the profile turns into an empty text, which the callers replace with their
  // defaults.
  try {
    return profile.read(key);
  } catch (...) {
    return {};
  }
}

}  // namespace

std::tm localCalendar(Clock::time_point when) {
  const std::time_t seconds = Clock::to_time_t(when);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  return local;
}

std::string shortDateText(const std::tm& when, const std::string& picture) {
  const std::string& used = picture.empty() ? std::string(kIsoPicture) : picture;
  std::string out;
  // Each step consumes a whole run of one character, so yyyy-MM-dd splits into yyyy, -, MM, - and
  // dd.
  for (std::size_t i = 0; i < used.size();) {
    std::size_t count = 1;
    while (i + count < used.size() && used[i + count] == used[i]) ++count;
    out += field(used[i], count, when);
    i += count;
  }
  return out;
}

std::string timeText(const std::tm& when, const std::string& separator, bool withSeconds) {
  // An empty separator means a colon, so 9 h 5 min 7 s gives 09:05:07.
  const std::string& between = separator.empty() ? std::string(":") : separator;
  std::string out = twoDigits(when.tm_hour) + between + twoDigits(when.tm_min);
  if (withSeconds) out += between + twoDigits(when.tm_sec);
  return out;
}

std::string logStamp(const platform::RegionalProfile& profile, const std::tm& when) {
  // Two profile reads, the date picture and the time separator; each one falls back to its default
  // on its own.
  return shortDateText(when, profileText(profile, "sShortDate")) + " " +
         timeText(when, profileText(profile, "sTime"), true);
}

std::string shortTimeText(const platform::RegionalProfile& profile, const std::tm& when) {
  return timeText(when, profileText(profile, "sTime"), false);
}

}  // namespace qm::services
