/*
 * Turns the start-section option values into a Schedule and decides at each tick whether a scan is
 * due. The Schedule holds a kind, a minute, hour slots and a weekday; period() sets the timer,
 * everyTick() and isSlot() answer per kind. ScheduleTicks keeps the previous tick and, for slot
 * kinds, walks every local minute since then, asking isSlot for each.
 */
#include "app/startup/automatic/schedule.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "app/services/options/option_values.h"

namespace qm::automatic {
namespace {

using std::chrono::minutes;

// Kinds 0 to 5 tick once a minute, so no slot minute is skipped.
constexpr std::chrono::milliseconds kMinutePeriod{60000};
constexpr std::chrono::milliseconds kContinuousPeriod{5000};
// Longer gaps than this hold every slot; the rest of a gap need not be walked.
constexpr minutes kLongestGap = std::chrono::hours(24 * 8);

// Rounded half to even (the default rounding mode), when it fits 16 bits.
std::optional<std::int16_t> slotValue(double value) {
  // nearbyint follows the current rounding mode: 2.5 gives 2 and 3.5 gives 4.
  const double rounded = std::nearbyint(value);
  // Written negated so that NaN, which fails both comparisons, also gives nothing.
  if (!(rounded >= std::numeric_limits<std::int16_t>::min() && rounded <= std::numeric_limits<std::int16_t>::max())) {
    return std::nullopt;
  }
  return static_cast<std::int16_t>(rounded);
}

// h + k, brought back once into the day when past 23.
std::optional<std::int16_t> laterHour(std::int16_t hour, int step) {
  // The hour may be any 16-bit value. 22 + 3 gives 1, but 30 + 3 gives 9, and 32767 + 3 no longer
  // fits and gives nothing.
  int slot = hour + step;
  if (slot > std::numeric_limits<std::int16_t>::max()) return std::nullopt;
  if (slot > 23) slot -= 24;
  return static_cast<std::int16_t>(slot);
}

bool isKind(int kind, ScheduleKind first, ScheduleKind last) {
  return kind >= static_cast<int>(first) && kind <= static_cast<int>(last);
}

std::tm localTime(Clock::time_point at) {
  const std::time_t seconds = Clock::to_time_t(at);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  return local;
}

}  // namespace

std::optional<Schedule> Schedule::fromOptions(double sheduler, double day, std::string_view hour,
                                              std::string_view minute) {
  // Hour and minute are checked before the kind, so a bad hour gives nothing even for kinds that
  // do not use it.
  const auto h = slotValue(services::optionNumber(hour));
  const auto m = slotValue(services::optionNumber(minute));
  if (!h || !m) return std::nullopt;
  Schedule schedule;
  // Any kind outside 0 to 7, however large, is simply no schedule.
  const double kind = std::nearbyint(sheduler);
  if (!(kind >= static_cast<int>(ScheduleKind::Weekly) && kind <= static_cast<int>(ScheduleKind::Interval))) {
    return schedule;
  }
  schedule.kind_ = static_cast<int>(kind);
  schedule.minute_ = *m;
  int step = 0;
  switch (static_cast<ScheduleKind>(schedule.kind_)) {
    case ScheduleKind::Weekly: {
      const auto d = slotValue(day);
      // 32767 is refused because adding one would no longer fit 16 bits; day 0 becomes weekday 1.
      if (!d || *d == std::numeric_limits<std::int16_t>::max()) return std::nullopt;
      schedule.weekday_ = static_cast<std::int16_t>(*d + 1);
      schedule.hours_ = {*h};
      return schedule;
    }
    case ScheduleKind::Daily:
      schedule.hours_ = {*h};
      return schedule;
    case ScheduleKind::Every3Hours:
      step = 3;
      break;
    case ScheduleKind::Every6Hours:
      step = 6;
      break;
    case ScheduleKind::Every12Hours:
      step = 12;
      break;
    // Hourly, Continuous and Interval keep only the minute and no hour slots.
    default:
      return schedule;
  }
  schedule.hours_ = {*h};
  // From hour 5 every 3 hours the slots are 5, 8, 11, 14, 17, 20, 23 and 2.
  for (int k = step; k < 24; k += step) {
    const auto slot = laterHour(*h, k);
    if (!slot) return std::nullopt;
    schedule.hours_.push_back(*slot);
  }
  return schedule;
}

std::optional<std::chrono::milliseconds> Schedule::period() const {
  if (!isKind(kind_, ScheduleKind::Weekly, ScheduleKind::Interval)) return std::nullopt;
  if (kind_ == static_cast<int>(ScheduleKind::Continuous)) return kContinuousPeriod;
  // An interval below one minute would tick without pause.
  if (kind_ == static_cast<int>(ScheduleKind::Interval)) return kMinutePeriod * std::max<int>(minute_, 1);
  return kMinutePeriod;
}

bool Schedule::everyTick() const { return isKind(kind_, ScheduleKind::Continuous, ScheduleKind::Interval); }

bool Schedule::isSlot(const std::tm& local) const {
  if (!isKind(kind_, ScheduleKind::Weekly, ScheduleKind::Every12Hours)) return false;
  // A minute value outside 0 to 59 never matches, so such a schedule never scans.
  if (local.tm_min != minute_) return false;
  if (kind_ == static_cast<int>(ScheduleKind::Hourly)) return true;
  if (std::find(hours_.begin(), hours_.end(), local.tm_hour) == hours_.end()) return false;
  // tm_wday counts Sunday as 0, hence the plus one to match weekday 1 to 7.
  return kind_ != static_cast<int>(ScheduleKind::Weekly) || local.tm_wday + 1 == weekday_;
}

bool ScheduleTicks::due(const Schedule& schedule, Clock::time_point now) {
  // The previous tick is replaced even when the kind scans at every tick.
  const auto previous = std::exchange(previous_, now);
  if (schedule.everyTick()) return true;
  // Every minute start after the previous tick up to now, in local time.
  auto slot = std::chrono::floor<minutes>(previous) + minutes(1);
  // The walk is cut to eight days before now's minute. If the clock went back and now lies before
  // the previous tick, the loop is empty and nothing is due.
  slot = std::max(slot, std::chrono::floor<minutes>(now) - kLongestGap);
  for (; slot <= now; slot += minutes(1)) {
    if (schedule.isSlot(localTime(slot))) return true;
  }
  return false;
}

}  // namespace qm::automatic
