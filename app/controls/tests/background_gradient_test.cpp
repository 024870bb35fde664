/*
 * Tests FillGradient and PaintBackground on grey images, so unpainted pixels stay grey. settings()
 * sets colour 1 to black, 2 to red, 3 to blue and the back colour to green.
 */
#include "app/controls/extender/background_gradient.h"

#include <gtest/gtest.h>

namespace qm::controls {
namespace {

constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kBlue = qRgb(0, 0, 255);
constexpr QRgb kGreen = qRgb(0, 255, 0);
constexpr QRgb kGrey = qRgb(128, 128, 128);

QImage surface(int width = 300, int height = 400) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(kGrey);
  return image;
}

BackgroundSettings settings(int mode, int split, int bandWidth = 0) {
  return {mode, bandWidth, split, kBlack, kRed, kBlue, kGreen};
}

TEST(BackgroundGradient, GradientRowsDropTheFraction) {
  QImage image = surface(2, 4);
  FillGradient(image, image.rect(), kBlack, kRed);
  // Over 4 rows, each row adds a quarter of 255 and drops the fraction: 63.75 gives 63, 127.5
  // gives 127 and 191.25 gives 191.
  for (const auto& [row, red] : {std::pair{0, 0}, {1, 63}, {2, 127}, {3, 191}}) {
    EXPECT_EQ(qRgb(red, 0, 0), image.pixel(1, row)) << row;
  }
  FillGradient(image, image.rect(), std::nullopt, std::nullopt);
  EXPECT_EQ(qRgb(255, 255, 255), image.pixel(0, 3)) << "untranslated colours count as white";
}

TEST(BackgroundGradient, SplitByPercentageOrPixels) {
  QImage image = surface();
  // A split of 25 % of 400 rows gives 100 gradient rows; row 99 is 255·99/100 = 252.45, so 252.
  PaintBackground(image, settings(2, 25));  // 25 % of 400 rows
  EXPECT_EQ(kBlack, image.pixel(0, 0));
  EXPECT_EQ(qRgb(252, 0, 0), image.pixel(0, 99)) << "the last gradient row";
  EXPECT_EQ(kBlue, image.pixel(0, 100)) << "colour 3 from the split down";
  EXPECT_EQ(kBlue, image.pixel(299, 399));

  image = surface();
  // A negative split counts pixels: 50 rows, and row 49 is 249.9, dropped to 249.
  PaintBackground(image, settings(2, -50));
  EXPECT_EQ(qRgb(249, 0, 0), image.pixel(0, 49));
  EXPECT_EQ(kBlue, image.pixel(0, 50));

  image = surface();
  PaintBackground(image, settings(1, 50));
  EXPECT_EQ(kGreen, image.pixel(0, 300)) << "mode 1: the back colour below the split";
}

TEST(BackgroundGradient, ModeThreeRunsOnToTheThirdColour) {
  QImage image = surface();
  PaintBackground(image, settings(3, 0));
  EXPECT_EQ(kGrey, image.pixel(0, 0)) << "split 0 paints nothing";

  PaintBackground(image, settings(3, 100));
  EXPECT_EQ(kBlack, image.pixel(0, 0));
  EXPECT_EQ(qRgb(254, 0, 0), image.pixel(0, 399)) << "the whole height from colour 1 to 2";

  image = surface();
  PaintBackground(image, settings(3, 50));
  // From the split on, red fades to blue: row 201 already has 1 of blue, and row 399 has only 2 of
  // red.
  EXPECT_EQ(qRgb(253, 0, 0), image.pixel(0, 200)) << "the first gradient reaches one row past the split";
  EXPECT_EQ(qRgb(254, 0, 1), image.pixel(0, 201));
  EXPECT_EQ(qRgb(2, 0, 253), image.pixel(0, 399));
}

TEST(BackgroundGradient, OnlyTheBandIsPainted) {
  QImage image = surface();
  // A band width of 200 limits painting to columns 0 to 199 on every row.
  PaintBackground(image, settings(2, 25, 200));
  EXPECT_EQ(kBlue, image.pixel(199, 300));
  EXPECT_EQ(kGrey, image.pixel(200, 300));
  EXPECT_EQ(kGrey, image.pixel(200, 0));

  image = surface();
  PaintBackground(image, settings(0, 25));
  EXPECT_EQ(kGrey, image.pixel(0, 0)) << "mode 0 paints nothing";
}

}  // namespace
}  // namespace qm::controls
