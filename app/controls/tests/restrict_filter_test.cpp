/*
 * Tests for FilterKey and LostFocusText. FilterKey takes a box type, the current text, the caret,
 * a selection length and one key, and returns the new text and caret, or nothing when the key is
 * refused. LostFocusText completes or reformats the text when the box is left. The parameterised
 * TypingTest feeds key strings through `typed`, starting with the caret at the end of the start
 * text, and compares only the resulting text. The suite names group the types by the text their
 * cases produce.
 */
#include <gtest/gtest.h>

#include "app/controls/input/restrict_rules.h"

namespace qm::controls {
namespace {

// Types `keys` one after the other with the caret where the last accepted key
// left it; refused keys leave text and caret as they were.
FilteredText typed(int type, FilteredText box, const QString& keys) {
  for (const QChar key : keys) {
    // The selection length is 0, so every key inserts at the caret. An empty result keeps the
    // previous text and caret.
    if (const auto next = FilterKey(type, box.text, box.caret, 0, key)) box = *next;
  }
  return box;
}

struct TypingCase {
  int type;
  const char* start;
  const char* keys;
  const char* expected;
};

class TypingTest : public ::testing::TestWithParam<TypingCase> {};

TEST_P(TypingTest, GivesTheMaskedText) {
  const TypingCase& c = GetParam();
  const QString start = QString::fromUtf8(c.start);
  // Placing the caret at the end of the start text makes each case continue as if the start text
  // had just been typed.
  const FilteredText result = typed(c.type, {start, static_cast<int>(start.size())}, QString::fromUtf8(c.keys));
  EXPECT_EQ(QString::fromUtf8(c.expected), result.text) << "type " << c.type << ", \"" << c.start << "\" + \"" << c.keys << '"';
}

// Type 7 pads a digit that cannot begin a two-digit field, which is why "7" becomes "07:" and,
// after "12:", "6" becomes "12:06:00". A "3" after "12:" stays open for 30 to 39. In "25" the 5 is
// refused, and once a time is full, further keys are refused.
INSTANTIATE_TEST_SUITE_P(Time, TypingTest,
                         ::testing::Values(TypingCase{7, "", "7", "07:"}, TypingCase{7, "", "12", "12:"},
                                           TypingCase{7, "", "25", "2"}, TypingCase{7, "", "00", "0"},
                                           TypingCase{7, "", "1:", "01:"}, TypingCase{7, "12:", "30", "12:30:00"},
                                           TypingCase{7, "12:", "7", "12:07:00"}, TypingCase{7, "12:", "3", "12:3"},
                                           TypingCase{7, "12:", "6", "12:06:00"},
                                           TypingCase{7, "12:30:00", "5:", "12:30:00"},
                                           TypingCase{7, "", "a", ""}));

// Type 0 refuses a digit that would make the day or month impossible: "32" leaves "3" and "13"
// after "01." leaves "01.1". A lone "5" becomes "05.". In "0000" the fourth zero is refused, and a
// full date takes no more digits.
INSTANTIATE_TEST_SUITE_P(Date, TypingTest,
                         ::testing::Values(TypingCase{0, "", "5", "05."}, TypingCase{0, "", "32", "3"},
                                           TypingCase{0, "", "31", "31."}, TypingCase{0, "", "00", "0"},
                                           TypingCase{0, "", "1.", "01."}, TypingCase{0, "01.", "13", "01.1"},
                                           TypingCase{0, "01.", "00", "01.0"}, TypingCase{0, "01.", "5", "01.05."},
                                           TypingCase{0, "01.", "1.", "01.01."},
                                           TypingCase{0, "01.01.", "2005", "01.01.2005"},
                                           TypingCase{0, "01.01.", "0000", "01.01.000"},
                                           TypingCase{0, "01.01.2005", "1", "01.01.2005"}));

// Type 2 puts "$" in front and type 3 puts "%" behind. A leading point gets a "0", a second point
// is refused, and in "5.123" the third decimal is refused.
INSTANTIATE_TEST_SUITE_P(Amounts, TypingTest,
                         ::testing::Values(TypingCase{2, "", "5", "$5"}, TypingCase{2, "", "5.", "$5."},
                                           TypingCase{2, "", ".", "$0."}, TypingCase{2, "", "5.123", "$5.12"},
                                           TypingCase{2, "", "5..", "$5."}, TypingCase{2, "", "a", ""},
                                           TypingCase{3, "", "5", "5%"}, TypingCase{3, "", ".", "0.%"},
                                           TypingCase{3, "", "1..", "1.%"}));

// The results show each type's character set. Type 8 dropped the space and the backtick, type 1
// keeps digits only, and type 6 also keeps comma and point. Type 4 upper-cases letters, type 5
// lower-cases them, and both drop digits. Type 9 refused both keys here.
INSTANTIATE_TEST_SUITE_P(Characters, TypingTest,
                         ::testing::Values(TypingCase{8, "", " `~@A", "~@A"}, TypingCase{1, "", "1a.2", "12"},
                                           TypingCase{6, "", "1,5.x", "1,5."}, TypingCase{4, "a", "bC1", "ABC"},
                                           TypingCase{5, "A", "bC1", "abc"}, TypingCase{9, "", "1a", ""}));

// The caret lands behind the typed character, inside a "%" suffix or after a "$" prefix. For
// "1abc23" with caret 1 and selection 3, "abc" is replaced: "1x23" with caret 2. A key that
// completes a time moves the caret to the end, 8.
TEST(FilterKeyTest, PlacesTheCaretBehindTheTypedCharacter) {
  EXPECT_EQ((FilteredText{"5%", 1}), FilterKey(3, "", 0, 0, u'5')) << "before the \"%\"";
  EXPECT_EQ((FilteredText{"0.%", 2}), FilterKey(3, "", 0, 0, u'.'));
  EXPECT_EQ((FilteredText{"56%", 2}), FilterKey(3, "5%", 1, 0, u'6'));
  EXPECT_EQ((FilteredText{"$5", 2}), FilterKey(2, "", 0, 0, u'5'));
  EXPECT_EQ((FilteredText{"$65.1", 2}), FilterKey(2, "$5.1", 1, 0, u'6')) << "a digit before the point";
  EXPECT_EQ((FilteredText{"1x23", 2}), FilterKey(8, "1abc23", 1, 3, u'x')) << "over a selection";
  EXPECT_EQ((FilteredText{"12:07:00", 8}), FilterKey(7, "12:", 3, 0, u'7')) << "time: at the end";
}

TEST(FilterKeyTest, DateBoxReplacesEverythingAfterTheCaret) {
  // A click after "01." selects the rest of the text; typing replaces it.
  EXPECT_EQ((FilteredText{"01.1", 4}), FilterKey(0, "01.01.2005", 3, 7, u'1'));
}

struct FocusCase {
  int type;
  const char* text;
  const char* expected;
};

TEST(LostFocusTest, CompletesOrFormatsTheText) {
  // A US English locale is passed in; in these cases it uses "." as the decimal separator.
  const QLocale us(QLocale::English, QLocale::UnitedStates);
  // Two-digit years go to 2005 and 1995, and "5" and "200" are widened to four digits. A date
  // without a year comes back empty. Amounts and percentages get two decimals, while "$5.1.2", a
  // bare "%" and the incomplete time "12:3" come back unchanged.
  const FocusCase cases[] = {
      {0, "01.01.05", "01.01.2005"}, {0, "01.01.95", "01.01.1995"}, {0, "01.01.5", "01.01.2005"},
      {0, "01.01.200", "01.01.2000"}, {0, "01.01", ""},             {0, "01.01.2005", "01.01.2005"},
      {2, "$5.5", "$5.50"},          {2, "$.5", "$0.50"},           {2, "", ""},
      {2, "$5.1.2", "$5.1.2"},       {3, "5%", "5.00%"},            {3, "0.%", "0.00%"},
      {3, "%", "%"},                 {7, "12:3", "12:3"},
  };
  for (const FocusCase& c : cases) {
    EXPECT_EQ(QString::fromUtf8(c.expected), LostFocusText(c.type, QString::fromUtf8(c.text), us))
        << "type " << c.type << " \"" << c.text << '"';
  }
}

}  // namespace
}  // namespace qm::controls
