/*
 * Tests the QN time helpers. MakeEndTime places a time linearly on the line through two (time, PC
 * time) pairs, beyond them too. RoundStartEndTime moves a start up and an end down onto the
 * sampling grid. The reader's GetRoundStartEndTime uses the smallest FIFO interval of the open
 * file, or whole seconds with no file. The operators below let EXPECT_EQ compare and print QNTime.
 */
#include "readers/qn/qn_time.h"

#include <gtest/gtest.h>

#include "readers/qn/include/DllQNFileAccess.h"
#include "readers/qn/qn_file_access.h"
#include "readers/qn/tests/qn_sample_file.h"

namespace qm::readers::qn {

// Defined in the QNTime namespace so that argument-dependent lookup finds them inside gtest's
// macros.
bool operator==(QNTime a, QNTime b) { return a.seconds == b.seconds && a.milliseconds == b.milliseconds; }
std::ostream& operator<<(std::ostream& os, QNTime t) { return os << t.seconds << "s " << t.milliseconds << "ms"; }

namespace {


TEST(QnTime, MakeEndTimeInterpolates) {
  // Expected values follow t0 + (p - p0)(t1 - t0)/(p1 - p0) in milliseconds. For "middle", 500 ×
  // 100000 / 1000 = 50000 ms, giving 150 s. For "PC times decreasing", (1500 - 2000) × 100000 /
  // (1000 - 2000) is again 50000. For "result before 1970", -1500 ms becomes {-1, -500}, both
  // fields negative.
  const struct {
    const char* label;
    QNTime t0;
    std::int64_t p0;
    QNTime t1;
    std::int64_t p1, p;
    QNTime expected;
  } cases[] = {
      {"equal PC times give t0", {100, 5}, 7, {200, 0}, 7, 1234, {100, 5}},
      {"middle", {100, 0}, 0, {200, 0}, 1000, 500, {150, 0}},
      {"one PC unit", {100, 0}, 0, {200, 0}, 1000, 1, {100, 100}},
      {"beyond the second pair", {100, 0}, 0, {200, 0}, 1000, 3000, {400, 0}},
      // 30 days in ms times 10^12 PC units is far above 2^63.
      {"product above 64 bits", {0, 0}, 0, {2'592'000, 0}, 1'000'000'000'000'000,
       500'000'000'000'000, {1'296'000, 0}},
      {"time running backwards", {200, 0}, 0, {100, 0}, 1000, 250, {175, 0}},
      {"PC time before p0", {100, 0}, 1000, {200, 0}, 2000, 500, {50, 0}},
      {"PC times decreasing", {100, 0}, 2000, {200, 0}, 1000, 1500, {150, 0}},
      {"result before 1970 rounds toward zero", {0, 0}, 0, {1, 0}, 1000, -1500, {-1, -500}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.expected, MakeEndTime(c.t0, c.p0, c.t1, c.p1, c.p));
  }
}

TEST(QnTime, RoundStartEndTimeMovesToTheGrid) {
  constexpr std::int32_t noon = 43'200;  // 12:00:00 as seconds of a day
  // For 100 ms, a start at .250 rises to .300 and an end at .250 falls to .200. Before 1970, {-2,
  // 750} is -1.25 s: up gives -1.2 = {-2, 800} and down gives -1.3 = {-2, 700}, and {-1, -250}
  // denotes the same instant. At 5 s a start of -3 rises to 0 and an end falls to -5. The two-hour
  // interval leaves both times unchanged.
  const struct {
    const char* label;
    std::uint32_t interval;
    QNTime start, end, expectedStart, expectedEnd;
  } cases[] = {
      {"100 ms", 100, {10, 250}, {20, 250}, {10, 300}, {20, 200}},
      {"on the grid", 100, {10, 200}, {20, 0}, {10, 200}, {20, 0}},
      {"whole seconds", 1000, {10, 1}, {20, 999}, {11, 0}, {20, 0}},
      {"5 s within the minute", 5000, {noon + 3, 0}, {noon + 8, 0}, {noon + 5, 0}, {noon + 5, 0}},
      {"30 min within the hour", 1'800'000, {noon + 60, 0}, {noon + 3599, 0}, {noon + 1800, 0}, {noon + 1800, 0}},
      {"two hours", 7'200'000, {noon + 3, 7}, {noon + 8, 9}, {noon + 3, 7}, {noon + 8, 9}},
      {"no interval", 0, {10, 7}, {20, 9}, {10, 7}, {20, 9}},
      // 300 ms does not divide a second: the grid restarts each second.
      {"300 ms keeps a whole second", 300, {10, 0}, {20, 0}, {10, 0}, {20, 0}},
      {"300 ms", 300, {10, 100}, {20, 700}, {10, 300}, {20, 600}},
      // Before 1970 the start still moves up and the end down.
      {"100 ms before 1970", 100, {-2, 750}, {-2, 750}, {-2, 800}, {-2, 700}},
      {"negative milliseconds field", 100, {-1, -250}, {-1, -250}, {-2, 800}, {-2, 700}},
      {"5 s before 1970", 5000, {-3, 0}, {-3, 0}, {0, 0}, {-5, 0}},
      {"30 min before 1970", 1'800'000, {-60, 0}, {-60, 0}, {0, 0}, {-1800, 0}},
      // Rounding up out of the 32-bit range would wrap to 1901.
      {"start in the last second", 1000, {INT32_MAX, 500}, {INT32_MAX, 500}, {INT32_MAX, 500}, {INT32_MAX, 500}},
      {"end below the range", 1000, {INT32_MIN, 500}, {INT32_MIN, -500}, {INT32_MIN, 500}, {INT32_MIN, -500}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    QNTime start = c.start;
    QNTime end = c.end;
    RoundStartEndTime(c.interval, start, end);
    EXPECT_EQ(c.expectedStart, start);
    EXPECT_EQ(c.expectedEnd, end);
  }
}

// With no file the grid is 1000 ms: 10.010 rises to 11.000 and 20.990 falls to 20.000. The
// sample's smallest interval is 50 ms, giving 10.050 and 20.950.
TEST(QnTime, GetRoundStartEndTimeUsesTheSmallestInterval) {
  CDllQnFileAccess reader;
  QNTime start{10, 10};
  QNTime end{20, 990};
  reader.GetRoundStartEndTime(start, end);  // no file: whole seconds
  EXPECT_EQ((QNTime{11, 0}), start);
  EXPECT_EQ((QNTime{20, 0}), end);

  ASSERT_EQ(QN_STATUS_OK, test::openImage(reader, test::sampleImage(testsupport::Order::Little)));
  start = {10, 10};
  end = {20, 990};
  reader.GetRoundStartEndTime(start, end);  // intervals 250, 1000, 50, 500
  EXPECT_EQ((QNTime{10, 50}), start);
  EXPECT_EQ((QNTime{20, 950}), end);
}

}  // namespace
}  // namespace qm::readers::qn
