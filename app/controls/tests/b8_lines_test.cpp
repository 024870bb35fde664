/*
 * Tests the b8GradLine caption bar and the b8Line separator: their painting as grabbed images,
 * their minimum or fixed heights, and saving and loading their properties through a PropertyBag.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/controls/visual/b8_grad_line.h"
#include "app/controls/visual/b8_line.h"

namespace qm::controls {
namespace {

// Converted to RGB32 so that pixels compare as plain qRgb values.
QImage picture(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

TEST(CaptionBar, GradientCoversAllButTheBottomRow) {
  b8GradLine bar;
  bar.setColor1(OleColor(0x0000FF));  // red
  bar.setColor2(OleColor(0xFF0000));  // blue
  bar.resize(200, 17);                // 255 twips at 15 twips a pixel
  const QImage image = picture(bar);
  // Rows 0 to 15 hold the gradient, red at the left edge and blue at the right, and row 16 is
  // white.
  for (int row = 0; row < 16; ++row) {
    ASSERT_GT(qRed(image.pixel(0, row)), 240) << row;
    ASSERT_GT(qBlue(image.pixel(199, row)), 240) << row;
  }
  for (int x = 0; x < 200; x += 20) EXPECT_EQ(qRgb(255, 255, 255), image.pixel(x, 16)) << x;
}

TEST(CaptionBar, TooLowABarGrowsToThirtyTwips) {
  b8GradLine bar;
  bar.show();
  bar.resize(100, 1);
  EXPECT_EQ(2, bar.height());
  bar.resize(100, 0);
  EXPECT_EQ(2, bar.height());
}

TEST(CaptionBar, SavedSettingsAndTheTranslatedCaption) {
  b8GradLine bar;
  EXPECT_EQ(OleColor(0), bar.Color1());
  EXPECT_EQ(OleColor(0xFFFFFF), bar.Color2());
  EXPECT_EQ(1, bar.Angle());
  QSignalSpy changed(&bar, &b8GradLine::PropertyChanged);
  // setProperty returns true only for a declared property, so Caption is one; PropertyChanged
  // carries its name.
  ASSERT_TRUE(bar.setProperty("Caption", QStringLiteral("Conversion settings")));
  EXPECT_EQ(QStringLiteral("Conversion settings"), bar.Caption());
  EXPECT_EQ(QStringLiteral("Caption"), changed.takeFirst().at(0).toString());

  const QFont ambient = bar.Font();
  bar.setColor1(OleColor::systemColor(0));
  bar.setForeColor(OleColor(255));
  PropertyBag bag;
  // Properties equal to their defaults, and a font equal to the ambient one, are left out of the
  // bag; the rest round-trip into a new bar.
  bar.WriteProperties(bag, ambient);
  EXPECT_FALSE(bag.contains("Color2")) << "a default is not stored";
  EXPECT_FALSE(bag.contains("Font"));
  b8GradLine loaded;
  loaded.ReadProperties(bag, ambient);
  EXPECT_EQ(OleColor::systemColor(0), loaded.Color1());
  EXPECT_EQ(OleColor(255), loaded.ForeColor());
  EXPECT_EQ(QStringLiteral("Conversion settings"), loaded.Caption());
}

TEST(Separator, RowsInTheirColoursAndStyles) {
  b8Line line;
  line.resize(120, 24);
  // The separator keeps a height of 2 whatever it is resized to: row 0 is the top line and row 1
  // the bottom one.
  EXPECT_EQ(2, line.height());
  QImage image = picture(line);
  EXPECT_EQ(qRgb(0xD7, 0xD0, 0xAC), image.pixel(0, 0)) << "design colour of the top line";
  EXPECT_EQ(qRgb(0xF8, 0xF8, 0xF6), image.pixel(119, 1));

  const QRgb shadow = OleColor::systemColor(16).toColor(line.palette())->rgb();
  line.setBorderStyle1(0);
  image = picture(line);
  EXPECT_EQ(shadow, image.pixel(10, 0)) << "no top line: the background shows";
  EXPECT_EQ(qRgb(0xF8, 0xF8, 0xF6), image.pixel(10, 1));

  PropertyBag bag;
  b8Line loaded;
  // Reading an empty bag gives the saved defaults, and writing a fresh line stores both border
  // colours.
  loaded.ReadProperties(bag);
  EXPECT_EQ(OleColor(16185592), loaded.BorderColor1()) << "a loaded line takes the saved defaults";
  b8Line fresh;
  fresh.WriteProperties(bag);
  EXPECT_TRUE(bag.contains("BorderColor1"));
  EXPECT_TRUE(bag.contains("BorderColor2"));
}

}  // namespace
}  // namespace qm::controls
