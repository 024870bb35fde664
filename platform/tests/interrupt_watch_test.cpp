// SIGTERM, SIGINT and SIGHUP: noted while a watch is alive, as before at any
// other time.
#include "platform/process/interrupt_watch.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace qm::platform {
namespace {

TEST(InterruptWatch, SignalsDuringAWatchAreOnlyNoted) {
  {
    const InterruptWatch watch;
    EXPECT_EQ(0, InterruptWatch::noted());
    ::raise(SIGTERM);
    ::raise(SIGHUP);
    EXPECT_EQ(SIGTERM, InterruptWatch::noted()) << "the first one counts";
  }
  EXPECT_EQ(SIGTERM, InterruptWatch::noted()) << "readable after the watch";
  const InterruptWatch next;
  EXPECT_EQ(0, InterruptWatch::noted());
}

TEST(InterruptWatch, AWatchInsideAnotherKeepsItsSignalAndEndsWithIt) {
  const InterruptWatch outer;
  ::raise(SIGINT);
  {
    const InterruptWatch inner;
    EXPECT_EQ(SIGINT, InterruptWatch::noted()) << "noted before the inner watch began";
  }
  ::raise(SIGTERM);  // the outer watch still notes: the program goes on
  EXPECT_EQ(SIGINT, InterruptWatch::noted());
}

TEST(InterruptWatchDeathTest, OutsideAWatchASignalDoesWhatItDidBefore) {
  // A fresh process each, so the dispositions before the first watch are its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        { const InterruptWatch watch; }
        ::raise(SIGINT);
        std::exit(0);
      },
      ::testing::KilledBySignal(SIGINT), "");
  EXPECT_EXIT(
      {
        ::signal(SIGHUP, SIG_IGN);  // started as nohup starts it
        { const InterruptWatch watch; }
        ::raise(SIGHUP);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace qm::platform
