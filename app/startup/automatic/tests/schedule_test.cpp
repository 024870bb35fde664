// The schedule's slots and periods, and which ticks scan.
#include "app/startup/automatic/schedule.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "testsupport/scoped_env.h"

namespace qm::automatic {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// 2024-05-26 is a Sunday.
Clock::time_point at(int dayOfMay, hours h, minutes m, seconds s = 30s) {
  return sys_days(year(2024) / May / dayOfMay) + h + m + s;
}

Schedule scheduleOf(double sheduler, double day, const char* hour, const char* minute) {
  const auto schedule = Schedule::fromOptions(sheduler, day, hour, minute);
  EXPECT_TRUE(schedule);
  return schedule.value_or(Schedule());
}

// The minutes of a week (from Saturday 2024-05-25) whose tick, one a minute
// at second 30, scans: "Sun 01:00".
std::vector<std::string> dueMinutesOfAWeek(const Schedule& schedule) {
  static constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::vector<std::string> due;
  auto tick = at(25, 0h, 0min);
  ScheduleTicks ticks(tick - 1min);
  for (int i = 0; i < 7 * 24 * 60; ++i, tick += 1min) {
    if (!ticks.due(schedule, tick)) continue;
    const auto day = floor<days>(tick);
    const hh_mm_ss time(floor<minutes>(tick - day));
    char text[16];
    std::snprintf(text, sizeof text, "%s %02d:%02d", kDays[weekday(day).c_encoding()],
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()));
    due.push_back(text);
  }
  return due;
}

class ScheduleTest : public ::testing::Test {
 protected:
  testsupport::ScopedEnv zone_{"TZ", testsupport::kZoneUtc};
};

TEST_F(ScheduleTest, SlotsOfEachKind) {
  const struct {
    const char* label;
    double sheduler;
    double day;
    const char* hour;
    const char* minute;
    std::vector<std::string> firstDue;  // the first due minutes of the week
    std::size_t count;                  // due minutes in the week
  } cases[] = {
      {"weekly defaults", 0, 0, "1", "0", {"Sun 01:00"}, 1},
      {"weekly Tuesday 13:45", 0, 2, "13", "45", {"Tue 13:45"}, 1},
      {"daily 23:05", 1, 0, "23", "5", {"Sat 23:05", "Sun 23:05"}, 7},
      {"hourly 59", 2, 0, "1", "59", {"Sat 00:59", "Sat 01:59", "Sat 02:59"}, 7 * 24},
      {"every 3 hours from 22",
       3, 0, "22", "0",
       {"Sat 01:00", "Sat 04:00", "Sat 07:00", "Sat 10:00", "Sat 13:00", "Sat 16:00", "Sat 19:00", "Sat 22:00",
        "Sun 01:00"},
       7 * 8},
      {"every 6 hours from 20", 4, 0, "20", "10", {"Sat 02:10", "Sat 08:10", "Sat 14:10", "Sat 20:10"}, 7 * 4},
      {"every 12 hours 5:30", 5, 0, "5", "30", {"Sat 05:30", "Sat 17:30", "Sun 05:30"}, 7 * 2},
      {"halves to even: 2.5 h, 0.5 min", 1, 0, "2.5", " 0.5abc", {"Sat 02:00"}, 7},
      {"outside the kinds", 9, 0, "1", "0", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto due = dueMinutesOfAWeek(scheduleOf(c.sheduler, c.day, c.hour, c.minute));
    EXPECT_EQ(c.count, due.size());
    EXPECT_EQ(c.firstDue, std::vector<std::string>(due.begin(), due.begin() + std::min(due.size(), c.firstDue.size())));
  }
}

TEST_F(ScheduleTest, TimerPeriods) {
  const struct {
    const char* label;
    double sheduler;
    const char* minute;
    std::optional<milliseconds> expected;
  } cases[] = {
      {"weekly", 0, "0", 60000ms},         {"every 12 hours", 5, "30", 60000ms},
      {"continuous", 6, "30", 5000ms},     {"every 15 minutes", 7, "15", 900000ms},
      {"interval 0", 7, "0", 60000ms},     {"interval below 0", 7, "-4", 60000ms},
      {"no schedule", 9, "15", std::nullopt}, {"negative kind", -1, "15", std::nullopt},
      {"huge kind", 1e9, "15", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.expected, scheduleOf(c.sheduler, 0, "1", c.minute).period());
  }
}

// The 16-bit fields of the slots: the caller reports and starts no timer.
TEST_F(ScheduleTest, ValuesBeyondTheSlotFieldsGiveNoSchedule) {
  EXPECT_FALSE(Schedule::fromOptions(1, 0, "70000", "0"));
  EXPECT_FALSE(Schedule::fromOptions(2, 0, "1", "-40000"));
  EXPECT_FALSE(Schedule::fromOptions(0, 32767, "1", "0"));
  EXPECT_TRUE(Schedule::fromOptions(1, 32767, "1", "0"));  // the day counts for the weekly kind only
  EXPECT_FALSE(Schedule::fromOptions(3, 0, "32760", "0"));  // h + 21
  EXPECT_TRUE(Schedule::fromOptions(1, 0, "32760", "0"));
  EXPECT_FALSE(Schedule::fromOptions(1, 0, "1e6", "0"));
}

TEST_F(ScheduleTest, ASlotPassedWithoutATickRunsOnceAtTheNextTick) {
  const auto daily = scheduleOf(1, 0, "1", "0");
  ScheduleTicks ticks(at(26, 0h, 58min, 10s));
  EXPECT_FALSE(ticks.due(daily, at(26, 0h, 59min, 10s)));
  // The 01:00 tick was dropped (a scan ran): 01:01 makes up for it, once.
  EXPECT_TRUE(ticks.due(daily, at(26, 1h, 1min, 10s)));
  EXPECT_FALSE(ticks.due(daily, at(26, 1h, 2min, 10s)));

  // Two ticks in the slot minute scan once.
  ScheduleTicks twice(at(27, 0h, 59min, 50s));
  EXPECT_TRUE(twice.due(daily, at(27, 1h, 0min, 0s)));
  EXPECT_FALSE(twice.due(daily, at(27, 1h, 0min, 59s)));

  // Slept through several slots: one scan.
  const auto weekly = scheduleOf(0, 0, "1", "0");
  ScheduleTicks slept(at(1, 12h, 0min));
  EXPECT_TRUE(slept.due(weekly, at(27, 12h, 0min)));
  EXPECT_FALSE(slept.due(weekly, at(27, 12h, 1min)));

  // The slot minute at the start of automatic operation has passed already.
  ScheduleTicks started(at(26, 1h, 0min, 30s));
  EXPECT_FALSE(started.due(daily, at(26, 1h, 1min, 30s)));
}

TEST_F(ScheduleTest, ContinuousAndIntervalScanAtEveryTick) {
  for (const double kind : {6.0, 7.0}) {
    const auto schedule = scheduleOf(kind, 0, "1", "15");
    ScheduleTicks ticks(at(26, 1h, 0min, 0s));
    EXPECT_TRUE(ticks.due(schedule, at(26, 1h, 0min, 5s)));
    EXPECT_TRUE(ticks.due(schedule, at(26, 1h, 0min, 10s)));
  }
}

// Slot minutes are local: 01:00 in Central Europe is 23:00 UTC in summer.
TEST_F(ScheduleTest, SlotsAreLocalTime) {
  testsupport::ScopedEnv zone("TZ", testsupport::kZoneCentralEurope);
  const auto daily = scheduleOf(1, 0, "1", "0");
  ScheduleTicks ticks(at(25, 22h, 58min));
  EXPECT_FALSE(ticks.due(daily, at(25, 22h, 59min)));
  EXPECT_TRUE(ticks.due(daily, at(25, 23h, 0min)));
  EXPECT_FALSE(ticks.due(daily, at(26, 1h, 0min)));
}

}  // namespace
}  // namespace qm::automatic
