// The text filter and number-text trim every binding applies.
#include "app/bindings/core/text_filters.h"

#include <gtest/gtest.h>

#include "app/bindings/core/tests/binding_test_context.h"

namespace qm::bindings {
namespace {

using namespace std::string_literals;

// The s suffix keeps the three NUL bytes in the std::string, where a plain literal would end at
// the first one. kTextSet holds only small letters, so capitals pass through the folding of
// kTextCompare, while kBinaryCompare keeps just the "b" of "AbC". The micro sign is one two-byte
// character outside the set and goes as a whole; the degree sign is in the set and stays.
TEST(TextFilters, StrFilterKeepsTheCharactersOfTheSet) {
  struct Case {
    const char* label;
    std::string text;
    std::string set;
    bool keep;
    std::int32_t mode;
    std::string expected;
  };
  const Case cases[] = {
      {"NULs of the buffer dropped", "Line 1\0\0\0"s, kTextSet, true, kTextCompare, "Line 1"},
      {"micro sign dropped from a unit", "\u00B5S/cm", kTextSet, true, kTextCompare, "S/cm"},
      {"degree sign kept", "\u00B0C", kTextSet, true, kTextCompare, "\u00B0C"},
      {"Japanese script dropped", "\u6E29\u5EA6 Temp", kTextSet, true, kTextCompare, " Temp"},
      {"capitals pass the text set", "TANK-A 1", kTextSet, true, kTextCompare, "TANK-A 1"},
      {"name set drops the blank", "TANK-A 1", kNameElementSet, true, kTextCompare, "TANK-A1"},
      {"comma and colon dropped", "Tank, A: 2", kTextSet, true, kTextCompare, "Tank A 2"},
      {"control characters dropped", "a\tb\r\nc", kTextSet, true, kTextCompare, "abc"},
      {"binary comparison keeps case apart", "AbC", kTextSet, true, kBinaryCompare, "b"},
      {"without keep the others stay", "a1b2", "0123456789", false, kTextCompare, "ab"},
  };
  test::BindingTestContext context;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.expected, fkt_StrFilter(*context, c.text, c.set, c.keep, c.mode));
  }
  // No case may have hit a run-time error, since that would have been reported under the
  // procedure's name.
  EXPECT_TRUE(context.reportedProcedures().empty());
}

TEST(TextFilters, TrimNullKeepsSignAndTheDigitBeforeTheSeparator) {
  struct Case {
    const char* separator;
    const char* text;
    const char* expected;
  };
  // -000.5 traces as follows: the separator is at 4, and the scan skips the minus and two zeros
  // and stops at 3. That leaves 0.5, and the minus is put back in front.
  const Case cases[] = {
      {".", "0012.50", "12.50"},   {".", "000.5", "0.5"},     {".", "-0003.25", "-3.25"},
      {".", "-0.7", "-0.7"},       {".", "000.000", "0.000"}, {".", "-000.5", "-0.5"},
      {",", "000000012,34", "12,34"}, {",", "0012.50", "0012.50"},  // no separator of the options: unchanged
  };
  test::BindingTestContext context;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    context->options.decseparator = c.separator;
    EXPECT_EQ(c.expected, fkt_TrimNull(*context, c.text));
  }
}

}  // namespace
}  // namespace qm::bindings
