// Time texts against the time window.
#include "app/services/helpers/time_window.h"

#include <gtest/gtest.h>

namespace qm::services {
namespace {

// Times compare as seconds of the day: "9:05" lacks seconds, which count 0, "abc" reads as
// midnight and so lies before 00:00:01, 12 AM is 0 and 11:59:59 PM is 86399, and the suffix XM
// gives no order.
TEST(TimeWindow, CompareTime) {
  struct Case {
    const char* first;
    const char* second;
    std::optional<TimeOrder> expected;
  } cases[] = {
      {"08:30:00", "09:00:00", kSecondLater},
      {"09:00:00", "08:30:00", kSecondEarlier},
      {"8.30.00", "08:30:00", kSameTime},
      {"11:00:00 PM", "10:00:00 AM", kSecondEarlier},
      {"11:00:00 AM", "10:00:00 PM", kSecondLater},
      // Seconds of the day, so 12-hour and 24-hour texts compare.
      {"11:00:00 PM", "10:00:00", kSecondEarlier},
      {"01:00:00 PM", "13:00:00", kSameTime},
      {"12:00:00 AM", "00:00:00", kSameTime},
      {"12:30:00 PM", "12:30:00", kSameTime},
      {"12:00:00 AM", "11:59:59 PM", kSecondLater},
      {"9:05", "09:05:00", kSameTime},
      {"10:00:00 pm", "22:00:00", kSameTime},
      {"10:00:00 XM", "10:00:00", std::nullopt},
      {"abc", "00:00:01", kSecondLater},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, fkt_comparetime(c.first, c.second)) << c.first << " / " << c.second;
}

// Both window edges count as inside; one second past either does not.
TEST(TimeWindow, CheckTimeWindow) {
  struct Case {
    const char* time;
    bool inside;
  } cases[] = {
      {"08:00:00", true}, {"12:00:00", true}, {"17:00:00", true}, {"07:59:59", false}, {"17:00:01", false},
  };
  for (const auto& c : cases) {
    // inside starts as the opposite of the expected value, so a call that left it alone would
    // fail.
    bool inside = !c.inside;
    sub_checktimewindow(c.time, "08:00:00", "17:00:00", inside);
    EXPECT_EQ(c.inside, inside) << c.time;
  }
  bool inside = false;
  sub_checktimewindow("01:30:00 PM", "08:00:00 AM", "05:00:00 PM", inside);
  EXPECT_TRUE(inside);
  // The same flag is reused and must turn false: 18:30 lies after a 17:00 stop.
  sub_checktimewindow("06:30:00 PM", "08:00:00", "17:00:00", inside);
  EXPECT_FALSE(inside);
}

}  // namespace
}  // namespace qm::services
