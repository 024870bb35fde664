/*
 * Checks the colour value type: a system colour index resolves through a palette, and a plain
 * value stores red in its low byte and blue in its high byte. Index 25 names no system colour and
 * gives an invalid colour. fromColor reverses toColor for plain values.
 */
#include "app/controls/common/ole_color.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace qm::controls {
namespace {

TEST(OleColor, SystemColorsComeFromTheApplicationPalette) {
  const QPalette palette = QApplication::palette();
  const struct {
    std::uint32_t index;
    QColor expected;
  } cases[] = {
      {15, palette.color(QPalette::Active, QPalette::Button)},
      {16, palette.color(QPalette::Active, QPalette::Dark)},
      {17, palette.color(QPalette::Disabled, QPalette::Text)},
      {18, palette.color(QPalette::Active, QPalette::ButtonText)},
      {5, palette.color(QPalette::Active, QPalette::Base)},
      {8, palette.color(QPalette::Active, QPalette::Text)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(c.expected, OleColor::systemColor(c.index).toColor(palette));
  }
  // An unknown index gives an invalid QColor rather than a fallback colour.
  EXPECT_FALSE(OleColor::systemColor(25).toColor(palette)) << "index 25 is no system colour";
}

TEST(OleColor, PlainValuesAreBlueGreenRed) {
  // 0x563412 splits into red 0x12, green 0x34 and blue 0x56.
  EXPECT_EQ(QColor(0x12, 0x34, 0x56), OleColor(0x563412).toColor(QPalette()));
  EXPECT_EQ(OleColor(0x563412), OleColor::fromColor(QColor(0x12, 0x34, 0x56)));
}

}  // namespace
}  // namespace qm::controls
