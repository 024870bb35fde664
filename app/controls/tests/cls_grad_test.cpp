/*
 * Checks the gradient painter through its public steps: Sweep lays out paired line end points with
 * one colour per line, BlendColors fills the colour table between the two end colours, setAngle
 * folds any angle into the range 0 to 360, and Draw paints an image from the sweep. The helper
 * painter builds a painter with both colours set before the angle, so each case starts from black
 * to white unless told otherwise. Expectations are worked on small images whose line counts and
 * end positions are given as numbers.
 */
#include "app/controls/visual/cls_grad.h"

#include <gtest/gtest.h>

namespace qm::controls {
namespace {

// Colours are set before the angle, so a case's sweep always starts from these two colours.
clsGrad painter(float angle, std::uint32_t color1 = 0x000000, std::uint32_t color2 = 0xFFFFFF) {
  clsGrad grad;
  grad.setColor1(color1);
  grad.setColor2(color2);
  grad.setAngle(angle);
  return grad;
}

// The lines of a sweep across axis-parallel angles: where the first and last
// lines lie, and that each line is straight along the other axis.
TEST(GradientPainter, AxisSweepsOnAHundredByTwenty) {
  struct Case {
    float angle;
    bool vertical;  // lines run top to bottom
    int first, last, lines;
  };
  // A hundred wide and twenty high gives 102 vertical lines, from 0 to 101 or from 100 down to -1,
  // and 22 horizontal lines, from 20 down to -1 or from 0 to 21.
  for (const Case& c : {Case{0, true, 0, 101, 102}, Case{90, false, 20, -1, 22}, Case{180, true, 100, -1, 102},
                        Case{270, false, 0, 21, 22}}) {
    const GradientSweep sweep = painter(c.angle).Sweep(100, 20);
    // Each line takes two points, so the reported count is twice the number of lines.
    ASSERT_EQ(2 * c.lines, sweep.result) << c.angle;
    for (int line = 0; line < c.lines; ++line) {
      const QPoint a = sweep.points[2 * line], b = sweep.points[2 * line + 1];
      const int expected = c.first + (c.last > c.first ? line : -line);
      ASSERT_EQ(expected, c.vertical ? a.x() : a.y()) << c.angle << " line " << line;
      ASSERT_EQ(expected, c.vertical ? b.x() : b.y()) << c.angle << " line " << line;
    }
    EXPECT_EQ(0x000000u, sweep.colors.front()) << c.angle;
    // The colour of the final line is the second colour exactly, not one step short of it.
    EXPECT_EQ(0xFFFFFFu, sweep.colors[c.lines - 1]) << c.angle;
  }
  // The lines of angle 0 reach past the top and bottom edges.
  const GradientSweep sweep = painter(0).Sweep(100, 20);
  // Both ends of a vertical line sit outside the image, so no pixel at the top or bottom row is
  // missed.
  EXPECT_LT(std::min(sweep.points[0].y(), sweep.points[1].y()), 0);
  EXPECT_GT(std::max(sweep.points[0].y(), sweep.points[1].y()), 20);
}

TEST(GradientPainter, DiagonalSweepLeavesItsLastPointUnpaired) {
  const GradientSweep sweep = clsGrad().Sweep(100, 20);  // the initial angle 315
  // The 405 points make 202 pairs and one point left over; the result counts only the 404 points
  // that pair into lines.
  EXPECT_EQ(405u, sweep.points.size());
  EXPECT_EQ(202u, sweep.colors.size()) << "202.5 steps round to even";
  EXPECT_EQ(404, sweep.result);
}

TEST(GradientPainter, BlendColorsDividesByTheStepCount) {
  clsGrad grad;
  std::vector<std::uint32_t> table;
  // The step is a quarter of each channel's range: 255 over 4 gives 0x40 for step 1 and 0x80 for
  // step 2, and the last entry is the second colour itself.
  EXPECT_EQ(4, grad.BlendColors(0, 0xFFFFFF, 4, table));
  EXPECT_EQ((std::vector<std::uint32_t>{0, 0x404040, 0x808080, 0xFFFFFF}), table);
  for (const std::int32_t steps : {0, 1}) {
    // Zero or one step still yields a two entry table holding just the two end colours.
    EXPECT_EQ(2, grad.BlendColors(0x123456, 0x654321, steps, table));
    EXPECT_EQ((std::vector<std::uint32_t>{0x123456, 0x654321}), table);
  }
  // Channels blend separately: red up, blue down.
  grad.BlendColors(0xFF0000, 0x0000FF, 2 * 2, table);
  // The low byte rises from 0 to 0x40 while the high byte falls from 0xFF to 0xBF, each by a
  // quarter of 255 rounded.
  EXPECT_EQ(0xBF0040u, table[1]);
}

TEST(GradientPainter, AngleIsKeptBetweenZeroAnd360) {
  clsGrad grad;
  // Angles are wrapped by 360: -45 becomes 315, 360 becomes 0 and 450 becomes 90, while an angle
  // already in range stays.
  for (const auto& [written, stored] : {std::pair{-45.0f, 315.0f}, {360.0f, 0.0f}, {450.0f, 90.0f}, {1.0f, 1.0f}}) {
    grad.setAngle(written);
    EXPECT_EQ(stored, grad.Angle()) << written;
  }
  grad.setAngle(std::numeric_limits<float>::quiet_NaN());
  // A value that cannot be wrapped, NaN or infinity, is stored as 0.
  EXPECT_EQ(0.0f, grad.Angle());
  grad.setAngle(std::numeric_limits<float>::infinity());
  EXPECT_EQ(0.0f, grad.Angle());
}

TEST(GradientPainter, DrawPaintsEveryPixelWithTheSweepColours) {
  QImage picture(100, 20, QImage::Format_RGB32);
  picture.fill(Qt::red);
  // Colour values keep red in the low byte, so 0x0000FF is red and 0xFF0000 is blue.
  const clsGrad grad = painter(0, 0x0000FF, 0xFF0000);  // red to blue
  ASSERT_TRUE(grad.Draw(picture));
  EXPECT_EQ(qRgb(255, 0, 0), picture.pixel(0, 0));
  EXPECT_EQ(qRgb(255, 0, 0), picture.pixel(0, 19));
  EXPECT_LT(qRed(picture.pixel(99, 10)), 10);
  EXPECT_GT(qBlue(picture.pixel(99, 10)), 245);
  // At angle 0 every column holds one colour from the top row to the bottom row.
  for (int x = 0; x < 100; ++x) ASSERT_EQ(picture.pixel(x, 0), picture.pixel(x, 19)) << x;

  QImage diagonal(60, 40, QImage::Format_RGB32);
  diagonal.fill(Qt::green);
  ASSERT_TRUE(painter(315).Draw(diagonal));
  for (int y = 0; y < 40; ++y) {
    // Green never appears in the gradient, so any pixel still green was not painted.
    for (int x = 0; x < 60; ++x) ASSERT_NE(qRgb(0, 255, 0), diagonal.pixel(x, y)) << x << "," << y << " left out";
  }

  // Images only one pixel wide or high, or empty, are refused and left as they were.
  for (const QSize size : {QSize(1, 20), QSize(100, 1), QSize(0, 0)}) {
    QImage thin(size, QImage::Format_RGB32);
    thin.fill(Qt::red);
    EXPECT_FALSE(grad.Draw(thin)) << size.width() << "x" << size.height();
    if (!thin.isNull()) {
      EXPECT_EQ(qRgb(255, 0, 0), thin.pixel(0, 0));
    }
  }
}

TEST(GradientPainter, SystemColourReferencesAreResolvedWhenSet) {
  clsGrad grad;
  // A value with the high bit set is kept as given when its index names no system colour.
  grad.setColor1(0x80000019);  // index 25 names no system colour
  EXPECT_EQ(0x80000019u, grad.Color1());
  grad.setColor2(0x8000000F);
  // A known system colour is turned into a plain colour value when set, so the high bit is
  // cleared.
  EXPECT_EQ(0u, grad.Color2() & 0x80000000u);
}

}  // namespace
}  // namespace qm::controls
