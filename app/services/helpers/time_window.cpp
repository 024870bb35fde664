/*
 * Reads time texts as seconds of the day and orders them: secondsOfDay takes the word after the
 * first blank as suffix, reads up to three parts split by ':' or '.', and folds AM or PM into
 * 24-hour form; fkt_comparetime compares two such values, and sub_checktimewindow joins two
 * comparisons into an inside flag.
 */
#include "app/services/helpers/time_window.h"

#include <string_view>

#include "platform/text/ascii_case.h"

namespace qm::services {
namespace {

constexpr long kSecondsPerHour = 3600;
constexpr long kSecondsPerMinute = 60;
constexpr long kHoursPerHalfDay = 12;
constexpr int kTimeParts = 3;

// The leading digits of a part as a number, 0 for none; stops before an
// overflow can happen.
long leadingNumber(std::string_view part) {
  constexpr long kLargest = 1'000'000'000;
  long value = 0;
  for (const char c : part) {
    if (c < '0' || c > '9' || value >= kLargest) break;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::optional<long> secondsOfDay(const std::string& text) {
  const std::string_view whole = text;
  const auto blank = whole.find(' ');
  std::string_view clock = whole.substr(0, blank);
  std::string_view suffix = blank == std::string_view::npos ? std::string_view() : whole.substr(blank + 1);
  suffix = suffix.substr(0, suffix.find(' '));

  long parts[kTimeParts] = {0, 0, 0};
  // Missing parts stay 0, so "9:05" gives 9, 5 and 0.
  for (int i = 0; i < kTimeParts && !clock.empty(); ++i) {
    const auto end = clock.find_first_of(":.");
    parts[i] = leadingNumber(clock.substr(0, end));
    clock.remove_prefix(end == std::string_view::npos ? clock.size() : end + 1);
  }
  long hours = parts[0];
  if (!suffix.empty()) {
    const bool pm = platform::equalsIgnoringCase(suffix, "PM");
    if (!pm && !platform::equalsIgnoringCase(suffix, "AM")) return std::nullopt;
    // hours % 12 makes 12 AM hour 0 and keeps 12 PM at 12; 11 PM becomes 11 + 12 = 23.
    hours = hours % kHoursPerHalfDay + (pm ? kHoursPerHalfDay : 0);
  }
  return hours * kSecondsPerHour + parts[1] * kSecondsPerMinute + parts[2];
}

}  // namespace

std::optional<TimeOrder> fkt_comparetime(const std::string& time1, const std::string& time2) {
  const auto first = secondsOfDay(time1);
  const auto second = secondsOfDay(time2);
  if (!first || !second) return std::nullopt;
  if (*second > *first) return kSecondLater;
  if (*second < *first) return kSecondEarlier;
  return kSameTime;
}

void sub_checktimewindow(const std::string& time, const std::string& start, const std::string& stop, bool& inside) {
  const TimeOrder toStart = fkt_comparetime(time, start).value_or(kSameTime);
  const TimeOrder toStop = fkt_comparetime(time, stop).value_or(kSameTime);
  // With the window 08:00:00 to 17:00:00, 12:00:00 has the start earlier and the stop later,
  // 17:00:00 matches the stop, and 07:59:59 has the start later, so it is outside; no order from
  // the stop comparison makes it inside.
  inside = (toStart != kSecondLater && toStop == kSecondLater) || toStop == kSameTime;
}

}  // namespace qm::services
