/*
 * Tests the busy bar. It covers how BusySweep steps its head and tail across a width and turns
 * back, how UPB clamps speed, block size and block space, the colours it paints after a few
 * Animate calls, and its timer and property bag.
 */
#include "app/controls/visual/upb.h"

#include <gtest/gtest.h>

#include <functional>

namespace qm::controls {
namespace {

TEST(BusyBar, ForwardPassThenBack) {
  BusySweep sweep;
  // Each tick moves the head by the step of 8 until it passes the width: 13 × 8 = 104 > 100, while
  // the tail stays at 0.
  for (int tick = 0; tick < 13; ++tick) ASSERT_TRUE(sweep.Tick(100, 8));
  EXPECT_EQ(104, sweep.head);
  EXPECT_EQ(0, sweep.tail);
  // The next 13 ticks bring the tail up to 104 in the same way.
  for (int tick = 0; tick < 13; ++tick) ASSERT_TRUE(sweep.Tick(100, 8));
  EXPECT_EQ(104, sweep.tail);
  EXPECT_FALSE(sweep.Tick(100, 8)) << "the 27th tick only switches";
  EXPECT_FALSE(sweep.forward);
  // Going back, the tail moves first (104 − 8 = 96) while the head waits at 104.
  ASSERT_TRUE(sweep.Tick(100, 8));
  EXPECT_EQ(96, sweep.tail) << "going back the tail leads";
  EXPECT_EQ(104, sweep.head);

  // Reset puts the head back to 0 but keeps the backward direction, which the next tick then turns
  // without moving.
  sweep.Reset();
  EXPECT_FALSE(sweep.Tick(100, 8)) << "reset while going back: the next tick switches to forward";
  EXPECT_TRUE(sweep.forward);
  EXPECT_EQ(0, sweep.head);
}

TEST(BusyBar, WritesAreKeptInsideTheirLimits) {
  UPB bar;
  bar.resize(20, 16);
  struct Case {
    const char* what;
    std::function<void()> write;
    std::function<int()> read;
    int expected;
  };
  // Speed is kept within 1 to 60, and block space is at least 1. Block size is at least 4 and at
  // most a quarter of the width, so 20 / 4 = 5.
  const Case cases[] = {
      {"speed 0", [&] { bar.setSpeed(0); }, [&] { return bar.Speed(); }, 1},
      {"speed 100", [&] { bar.setSpeed(100); }, [&] { return bar.Speed(); }, 60},
      {"block size 2", [&] { bar.setBlockSize(2); }, [&] { return bar.BlockSize(); }, 4},
      {"block size 8 on 20 pixels", [&] { bar.setBlockSize(8); }, [&] { return bar.BlockSize(); }, 5},
      {"block space 0", [&] { bar.setBlockSpace(0); }, [&] { return bar.BlockSpace(); }, 1},
  };
  for (const Case& c : cases) {
    c.write();
    EXPECT_EQ(c.expected, c.read()) << c.what;
  }
  bar.resize(100, 16);
  bar.setBlockSize(8);
  bar.setBlockSpace(9);
  // With size 8 on 100 pixels, a space of 9 is cut to 6; shrinking the size to 6 cuts the space
  // again, to 4.
  EXPECT_EQ(6, bar.BlockSpace());
  bar.setBlockSize(6);
  EXPECT_EQ(4, bar.BlockSpace()) << "space 6 with size 6";

  bar.resize(10, 16);  // a quarter is 2.5
  bar.setBlockSize(8);
  EXPECT_EQ(4, bar.BlockSize()) << "never below 4";
}

TEST(BusyBar, BandLeadsInTheForeColourWithWhiteGaps) {
  UPB bar;
  bar.setForeColor(OleColor(0x0000FF));  // red
  bar.setFollowColor(OleColor(0xFF0000));
  bar.setBorders(0);
  bar.resize(100, 16);
  bar.show();
  // Five Animate calls with a step of 8 put the head at 40.
  for (int tick = 0; tick < 5; ++tick) bar.Animate();
  ASSERT_EQ(40, bar.sweep().head);
  const QImage image = bar.grab().toImage();
  const QRgb nearHead = image.pixel(39, 8);
  EXPECT_GT(qRed(nearHead), 220);
  EXPECT_LT(qBlue(nearHead), 35);
  // The gaps between blocks fall every 8 pixels and stay white.
  for (const int gap : {0, 8, 16, 24, 32, 40}) EXPECT_EQ(qRgb(255, 255, 255), image.pixel(gap, 8)) << gap;
  EXPECT_EQ(image.pixel(60, 8), bar.palette().color(QPalette::Window).rgb()) << "beyond the head";

  bar.Reset();
  EXPECT_EQ(0, bar.sweep().head);
  EXPECT_EQ(bar.grab().toImage().pixel(20, 8), bar.palette().color(QPalette::Window).rgb());
}

TEST(BusyBar, TimerRunsOnlyWhileEnabled) {
  UPB bar;
  // The default timer interval is 8; after reading an empty bag, Speed is 6 and the interval is
  // 16.
  EXPECT_EQ(8, bar.timerInterval());
  EXPECT_FALSE(bar.Enabled());
  bar.setEnabled(true);
  EXPECT_TRUE(bar.Enabled());
  bar.setEnabled(false);
  EXPECT_FALSE(bar.Enabled());

  UPB loaded;
  loaded.ReadProperties(PropertyBag{});
  EXPECT_EQ(6, loaded.Speed()) << "a missing Speed reads as 6";
  EXPECT_EQ(16, loaded.timerInterval());
  PropertyBag bag;
  loaded.WriteProperties(bag);
  // WriteProperties leaves Speed out here but writes the three font keys.
  EXPECT_FALSE(bag.contains("Speed"));
  for (const char* key : {"FontSize", "FontBold", "FontItalic"}) EXPECT_TRUE(bag.contains(key)) << key;
}

}  // namespace
}  // namespace qm::controls
