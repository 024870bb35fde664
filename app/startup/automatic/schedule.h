// The schedule of automatic operation (section "start" of the option file),
// shared by the notification-area scheduler and the service: which local
// minutes may start a scan, and how often the timer ticks.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string_view>
#include <vector>

namespace qm::automatic {

using Clock = std::chrono::system_clock;

// The kinds of `sheduler`.
enum class ScheduleKind : int {
  Weekly = 0,
  Daily = 1,
  Hourly = 2,
  Every3Hours = 3,
  Every6Hours = 4,
  Every12Hours = 5,
  Continuous = 6,
  Interval = 7,
};

class Schedule {
 public:
  // From the option values: `sheduler` and `day` as loaded, `hour` and
  // `minute` as their texts; each read by its leading number and rounded half
  // to even. Nothing when a value, or an hour slot made from it, does not fit
  // the 16-bit fields the slots have always had (the caller reports it and
  // starts no timer).
  static std::optional<Schedule> fromOptions(double sheduler, double day, std::string_view hour,
                                             std::string_view minute);

  // 0 to 7; -1 for any other `sheduler`, which never scans.
  int kind() const { return kind_; }
  // The timer period; nothing for a kind outside 0 to 7, which never scans.
  std::optional<std::chrono::milliseconds> period() const;
  // Kinds 6 and 7 scan at every tick.
  bool everyTick() const;
  // Whether the local minute is one of the slots (kinds 0 to 5).
  bool isSlot(const std::tm& local) const;

  std::int16_t minuteSlot() const { return minute_; }
  const std::vector<std::int16_t>& hourSlots() const { return hours_; }
  std::int16_t weekdaySlot() const { return weekday_; }  // 1 Sunday to 7 Saturday

 private:
  int kind_ = -1;
  std::int16_t minute_ = 0;
  std::vector<std::int16_t> hours_;
  std::int16_t weekday_ = 0;
};

// The ticks of one run of automatic operation. A tick is due when a slot
// minute (local time) lies after the previous tick handled (or the start) and
// not after now: a slot passed by a late, dropped or slept-through tick runs
// once at the next tick, and two ticks in one minute scan once.
class ScheduleTicks {
 public:
  explicit ScheduleTicks(Clock::time_point start) : previous_(start) {}

  // Whether this tick scans; it becomes the previous tick handled. The
  // schedule is the one of the options now, so a reload takes effect at once.
  bool due(const Schedule& schedule, Clock::time_point now);

 private:
  Clock::time_point previous_;
};

}  // namespace qm::automatic
