/*
 * Tests for the splash helpers and frm_Splash. Running wipeColumn for every step from 0 to the
 * width copies a picture whole onto a surface, for even, odd and single-pixel sizes. Load falls
 * back to builtInSplashPicture when splash.y in the program folder is no readable image. It sizes
 * the window to the picture and returns with the surface fully drawn.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "app/controls/tests/controls_test_environment.h"
#include "app/controls/visual/frm_splash.h"
#include "app/controls/visual/mod_splash.h"

namespace qm::controls {
namespace {

// Every pixel's colour depends on its column and row, so a pixel copied to the wrong place makes
// the image comparison fail.
QImage pattern(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, 99));
  }
  return image;
}

TEST(Splash, WipeCompletesOddAndEvenWidths) {
  for (const QSize size : {QSize(10, 6), QSize(11, 7), QSize(1, 1)}) {
    const QImage picture = pattern(size.width(), size.height());
    QImage surface(size, QImage::Format_RGB32);
    surface.fill(Qt::black);
    // The two loops together run every step from 0 to the width inclusive, split just after the
    // halfway step.
    for (int column = 0; column <= size.width() / 2; ++column) wipeColumn(picture, surface, column);
    for (int column = size.width() / 2 + 1; column <= size.width(); ++column) wipeColumn(picture, surface, column);
    EXPECT_EQ(picture, surface) << size.width() << "x" << size.height();
  }
  // Halfway the fronts have each filled a comb, not whole columns.
  const QImage picture = pattern(10, 6);
  QImage surface(10, 6, QImage::Format_RGB32);
  surface.fill(Qt::black);
  // Step 0 fills (0,0) but not (0,1), so each front fills every other row. Its right-hand front at
  // 10 - 0 = 10 lies outside the 10-pixel width and fills nothing.
  wipeColumn(picture, surface, 0);
  EXPECT_EQ(picture.pixel(0, 0), surface.pixel(0, 0));
  EXPECT_EQ(qRgb(0, 0, 0), surface.pixel(0, 1));
  EXPECT_EQ(qRgb(0, 0, 0), surface.pixel(9, 0)) << "W - 0 = 10 is outside: nothing";
  // Step 1 reaches column 10 - 1 = 9 from the right, again on row 0 only.
  wipeColumn(picture, surface, 1);
  EXPECT_EQ(picture.pixel(9, 0), surface.pixel(9, 0));
  EXPECT_EQ(qRgb(0, 0, 0), surface.pixel(9, 1));
}

TEST(Splash, PictureFileOrTheBuiltInOne) {
  ControlsTestEnvironment env;
  const QDir folder(QString::fromStdString(env.environment.programFolder));
  {
    // The inner scope closes the file, so its content is written before Load reads it.
    QFile broken(folder.filePath("splash.y"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
  }
  frm_Splash splash(env.environment);
  splash.Load();
  EXPECT_EQ(builtInSplashPicture(), splash.picture());
  EXPECT_EQ(splash.picture().size(), splash.size()) << "sized to its picture in pixels";
  EXPECT_EQ(splash.picture(), splash.surface()) << "Load returns with the picture whole";

  // The file keeps the name splash.y but now holds PNG data, and the second splash shows exactly
  // that picture.
  ASSERT_TRUE(pattern(37, 21).save(folder.filePath("splash.y"), "PNG"));
  frm_Splash fromFile(env.environment);
  fromFile.Load();
  EXPECT_EQ(pattern(37, 21), fromFile.surface());
}

}  // namespace
}  // namespace qm::controls
