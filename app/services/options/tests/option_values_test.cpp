// Numbers and flags from option-file texts.
#include "app/services/options/option_values.h"

#include <gtest/gtest.h>

namespace qm::services {
namespace {

// "2e" is 2 because an exponent without digits is not taken, "1,5" is 1 because a comma ends the
// number, and "-" and "." are 0.
TEST(OptionValues, NumberIsTheLeadingDecimalNumber) {
  const std::pair<const char*, double> cases[] = {
      {"7", 7},     {" 12abc", 12}, {"-3.5", -3.5}, {"+2", 2},   {".5", 0.5},   {"1e3", 1000},
      {"2e", 2},    {"1,5", 1},     {"abc", 0},     {"", 0},     {"-", 0},      {".", 0},
  };
  for (const auto& [text, number] : cases) EXPECT_EQ(number, optionNumber(text)) << text;
}

// "&O19" stops at 9 and gives 1, "&H" and "&X1" give 0, and the leading line feed is skipped only
// by this function.
TEST(OptionValues, LeadingNumberAlsoReadsHexadecimalAndOctal) {
  const std::pair<const char*, double> cases[] = {
      {"\n\t 12x", 12}, {"&HFF", 255}, {"&hff", 255}, {"&O17", 15}, {"&O19", 1},
      {"&H", 0},        {"&X1", 0},     {"1,5", 1},     {"x", 0},     {" -2.5e1", -25},
  };
  for (const auto& [text, number] : cases) EXPECT_EQ(number, leadingNumber(text)) << text;
}

// The whole trimmed text must be a number, True or False: "1x" and "yes" give nothing.
TEST(OptionValues, FlagIsANumberOrTrueOrFalse) {
  const std::pair<const char*, std::optional<bool>> cases[] = {
      {"1", true},      {"0", false},       {"-1", true},     {" 0.0 ", false}, {"2.5", true},
      {"True", true},   {"FALSE", false},   {"yes", std::nullopt}, {"1x", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& [text, flag] : cases) EXPECT_EQ(flag, optionFlag(text)) << text;
}

}  // namespace
}  // namespace qm::services
