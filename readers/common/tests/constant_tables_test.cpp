/*
 * Tests the constant-table lookups by value. The scale factor is 10^-decimals and logScaleEnd is
 * 10^exponent. Colours come in BGR order with 0 from index 16 on, and period units are in seconds
 * with 0 past index 3.
 */
#include "readers/common/constant_tables.h"

#include <gtest/gtest.h>

namespace qm::readers {
namespace {

TEST(ConstantTables, ScaleFactorByDecimalPlaces) {
  const double expected[] = {1.0, 0.1, 0.01, 0.001, 0.0001, 1e-5, 1e-9};
  const unsigned decimals[] = {0, 1, 2, 3, 4, 5, 9};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(decimals[i]);
    EXPECT_DOUBLE_EQ(expected[i], scaleFactor(decimals[i]));
  }
  // Even 255 decimal places give 1e-255.
  EXPECT_DOUBLE_EQ(1e-255, scaleFactor(255));
}

TEST(ConstantTables, LogScaleEnd) {
  EXPECT_DOUBLE_EQ(1000.0, logScaleEnd(3));
  EXPECT_DOUBLE_EQ(0.01, logScaleEnd(-2));
  EXPECT_DOUBLE_EQ(1.0, logScaleEnd(0));
}

TEST(ConstantTables, ColoursAreBgrAndTotal) {
  EXPECT_EQ(0x000000FFu, colourValue(0));   // red in the low byte
  EXPECT_EQ(0x00FF0000u, colourValue(2));   // blue
  EXPECT_EQ(0x00800080u, colourValue(15));  // purple
  EXPECT_EQ(0u, colourValue(16));
  EXPECT_EQ(0u, colourValue(255));
}

TEST(ConstantTables, PeriodUnits) {
  EXPECT_EQ(60u, periodUnitSeconds(0));
  // Unit 3 is a week: 7 * 86400 = 604800 s.
  EXPECT_EQ(604800u, periodUnitSeconds(3));
  EXPECT_EQ(0u, periodUnitSeconds(4));
  EXPECT_EQ(0u, periodUnitSeconds(~0u));
}

}  // namespace
}  // namespace qm::readers
