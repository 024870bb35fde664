// The fraction test on number texts.
#include "app/services/helpers/number_text.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace qm::services {
namespace {

// Each case also checks the text written back: letters and blanks vanish, and the bytes of the
// no-break space used as thousand separator are dropped by that filter before any separator is
// handled.
TEST(NumberText, HasFraction) {
  struct Case {
    const char* text;
    const char* decimal;
    const char* thousands;
    bool expected;
    const char* kept;
  } cases[] = {
      {"12.5 mbar", ".", ",", true, "12.5"},
      {"1,234", ".", ",", false, "1,234"},
      {"1.234,5", ",", ".", true, "1.234,5"},
      {"1.234", ",", ".", false, "1.234"},
      {"-7,25", ",", ".", true, "-7,25"},
      {"+3", ".", ",", false, "+3"},
      {"2.00001", ".", ",", false, "2.00001"},  // four decimals, as currency amounts
      {"1 000,75", ",", "\u00A0", true, "1000,75"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    EXPECT_EQ(c.expected, fkt_hasfraction(text, c.decimal, c.thousands));
    EXPECT_EQ(c.kept, text);
  }
}

// Empty text, letters, two points and a doubled minus do not parse; 10^18 is beyond the currency
// maximum of about 9.22e14.
TEST(NumberText, TextThatIsNoNumberFails) {
  for (const char* bad : {"", "abc", "1.2.3", "--1"}) {
    std::string text = bad;
    EXPECT_THROW(fkt_hasfraction(text, ".", ""), std::invalid_argument) << bad;
  }
  std::string huge = "1000000000000000000";
  EXPECT_THROW(fkt_hasfraction(huge, ".", ","), std::out_of_range);
}

}  // namespace
}  // namespace qm::services
