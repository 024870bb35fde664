// Rounding half away from zero on the decimal text.
#include "app/services/helpers/decimal_round.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qm::services {
namespace {

// 1.005 is stored as a double just below the halfway point, yet rounds to 1.01 because the
// rounding works on its shortest decimal text.
TEST(DecimalRound, HalvesGoAwayFromZero) {
  struct Case {
    double value;
    std::int16_t decimals;
    double expected;
  } cases[] = {
      {2.345, 2, 2.35},  {-2.345, 2, -2.35}, {1234.5, -2, 1200}, {1250, -2, 1300}, {2.5, 0, 3},
      {-2.5, 0, -3},     {0.5, 0, 1},        {0.4, 0, 0},        {9.995, 2, 10},   {1.005, 2, 1.01},
      {0.0004, 2, 0},    {123.456, 5, 123.456}, {1e-20, 20, 1e-20}, {0.125, 2, 0.13}, {99.5, -2, 100},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, fkt_round(c.value, c.decimals)) << c.value << " to " << c.decimals;
  }
}

// Decimals outside ±28, a magnitude beyond the decimal range, either itself or once multiplied by
// 10^decimals, and NaN all come back unchanged.
TEST(DecimalRound, OutOfRangeGivesTheValueUnchanged) {
  EXPECT_EQ(2.345, fkt_round(2.345, 40));
  EXPECT_EQ(2.345, fkt_round(2.345, -29));
  EXPECT_EQ(1e30, fkt_round(1e30, 0));
  EXPECT_EQ(1e20, fkt_round(1e20, 10));  // 1e30 once scaled
  EXPECT_TRUE(std::isnan(fkt_round(std::numeric_limits<double>::quiet_NaN(), 2)));
}

}  // namespace
}  // namespace qm::services
