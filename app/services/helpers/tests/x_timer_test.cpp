// The stopwatch on a counter the test drives.
#include "app/services/helpers/x_timer.h"

#include <gtest/gtest.h>

namespace qm::services {
namespace {

TEST(XTimer, RunTimeInMillisecondsLessCalibration) {
  platform::FakeCounter counter(10'000'000);  // 10 MHz
  xTimer timer(counter);
  counter.now = 1000;
  timer.Calibrieren();
  EXPECT_DOUBLE_EQ(0, timer.RunTime());

  timer.Start();
  counter.now += 500'000;  // 50 ms
  timer.Halt();
  EXPECT_DOUBLE_EQ(50, timer.RunTime());
  EXPECT_DOUBLE_EQ(50, timer.RunTime());  // may be read again
}

TEST(XTimer, CountsAcrossThe32BitBoundary) {
  platform::FakeCounter counter(1000);
  xTimer timer(counter);
  counter.now = 0xFFFF'FFF0;  // top bit of the lower 32 bits set
  timer.Start();
  counter.now = 0x1'0000'0010;
  timer.Halt();
  EXPECT_DOUBLE_EQ(32, timer.RunTime());
}

TEST(XTimer, HaltBeforeStartIsNegative) {
  platform::FakeCounter counter(1000);
  xTimer timer(counter);
  counter.now = 10;
  timer.Halt();
  counter.now = 20;
  timer.Start();
  EXPECT_DOUBLE_EQ(-10, timer.RunTime());
}

}  // namespace
}  // namespace qm::services
