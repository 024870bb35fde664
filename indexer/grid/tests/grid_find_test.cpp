// Finding rows by cell text.
#include "indexer/grid/grid_find.h"

#include <gtest/gtest.h>

#include "indexer/grid/tests/grid_test_rows.h"

namespace qm::indexer {
namespace {

// Runs FindItem over seven two-column rows in each search mode, with and without case matching. It
// expects the display row of the first match, or -1 when nothing matches.
TEST(GridFind, ModesAndPatterns) {
  GridModel grid;
  fillGrid(grid, 2, {"oven_2.vad\t12", "ABC\t3", "abd\t4", "abcd\t5", "a7x\t6", "Zebra\t7", "b[1]\t8"});
  struct Case {
    const char* text;
    int mode;
    bool matchCase;
    int expected;
  };
  // With case matching, the lowercase "oven_2.vad" in row 0 is expected for FindAtOrAfter with
  // both "b" and "Z". Mode 3 and an empty key find nothing.
  const Case cases[] = {
      {"abd", FindExact, true, 2},      {"ABD", FindExact, true, -1},     {"abc", FindExact, false, 1},
      {"b", FindAtOrAfter, true, 0},    {"Z", FindAtOrAfter, true, 0},    {"ab", FindLike, false, 1},
      {"a*c", FindLike, true, 3},       {"a#x", FindLike, true, 4},       {"a?d", FindLike, true, 2},
      {"[A-C]B", FindLike, true, 1},    {"[!o]b", FindLike, true, 2},     {"b[[]1]", FindLike, true, 6},
      {"Zx", FindTypeAhead, true, -1},  {"Za", FindTypeAhead, true, 5},   {"abd", 3, true, -1},
      {"", FindExact, true, -1},        {"oven", FindTypeAhead, false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, FindItem(grid, c.text, 0, c.mode, c.matchCase)) << c.text << " mode " << c.mode;
  }
  // A start of -1 finds nothing, even for a key that exists.
  EXPECT_EQ(-1, FindItem(grid, "abd", -1, FindExact, true));
  // The second argument selects column 1, where "7" sits in row 5.
  EXPECT_EQ(5, FindItem(grid, "7", 1, FindExact, true));
}

}  // namespace
}  // namespace qm::indexer
