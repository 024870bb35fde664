/*
 * Treats two cells as equal when they match once outer spaces are cut, or when both parse wholly
 * as the same double. trimmed drops trailing blank cells, so a row ending in empty cells compares
 * equal to a shorter row.
 */
#include "app/engine/tests/grid_compare.h"

#include <gtest/gtest.h>

#include <charconv>

namespace qm::engine::testing {
namespace {

std::string withoutBlanks(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  // Only spaces are cut: "  ab " gives "ab", and an all-space text gives an empty one.
  return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool sameCell(const std::string& expected, const std::string& shown) {
  if (withoutBlanks(expected) == withoutBlanks(shown)) return true;
  double a = 0, b = 0;
  const auto ea = std::from_chars(expected.data(), expected.data() + expected.size(), a);
  const auto eb = std::from_chars(shown.data(), shown.data() + shown.size(), b);
  // Each text must parse to its end, so "1.5" and "1.50" match, but "1,5" stops at the comma and
  // fails.
  return ea.ec == std::errc() && ea.ptr == expected.data() + expected.size() && eb.ec == std::errc() &&
         eb.ptr == shown.data() + shown.size() && a == b;
}

}  // namespace

Grid trimmed(Grid grid) {
  for (auto& row : grid) {
    while (!row.empty() && withoutBlanks(row.back()).empty()) row.pop_back();
  }
  return grid;
}

void expectSameCells(const Grid& expected, const Grid& actual) {
  // ASSERT ends the test on a count mismatch before actual[r] could be read past its end.
  ASSERT_EQ(expected.size(), actual.size());
  for (std::size_t r = 0; r < expected.size(); ++r) {
    SCOPED_TRACE(r + 1);
    ASSERT_EQ(expected[r].size(), actual[r].size());
    for (std::size_t c = 0; c < expected[r].size(); ++c) {
      EXPECT_TRUE(sameCell(expected[r][c], actual[r][c])) << expected[r][c] << " vs " << actual[r][c];
    }
  }
}

}  // namespace qm::engine::testing
