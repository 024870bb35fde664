/*
 * Tests the waits. sub_waitsec blocks for its time while running queued events, sub_waitmsec
 * blocks without running them, and fkt_iseven accepts only whole even numbers.
 */
#include "app/controls/common/waits.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <chrono>

namespace qm::controls {
namespace {

using Clock = std::chrono::steady_clock;

TEST(Waits, WaitInSecondsRunsTheProgramsEvents) {
  int calls = 0;
  QTimer::singleShot(0, [&] { ++calls; });
  const auto start = Clock::now();
  sub_waitsec(0.05f);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(50));
  EXPECT_EQ(1, calls);

  QTimer::singleShot(0, [&] { ++calls; });
  // A wait of 0 or less returns at once without running events; the processEvents after it runs
  // the leftover timer so it cannot fire during the next test.
  sub_waitsec(0);
  sub_waitsec(-1);
  EXPECT_EQ(1, calls) << "no wait, no events";
  QCoreApplication::processEvents();
}

TEST(Waits, WaitInMillisecondsRunsNoEvents) {
  int calls = 0;
  QTimer::singleShot(0, [&] { ++calls; });
  const auto start = Clock::now();
  sub_waitmsec(20);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(20));
  // The zero-delay timer is still queued after the millisecond wait and runs only when
  // processEvents is called.
  EXPECT_EQ(0, calls);
  QCoreApplication::processEvents();
  EXPECT_EQ(1, calls);
}

TEST(Waits, EvenTest) {
  for (const double even : {0.0, 2.0, -4.0, 1000000.0}) EXPECT_TRUE(fkt_iseven(even)) << even;
  for (const double odd : {1.0, -3.0, 7.0, 2.5}) EXPECT_FALSE(fkt_iseven(odd)) << odd;
}

}  // namespace
}  // namespace qm::controls
