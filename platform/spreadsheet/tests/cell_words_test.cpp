#include "platform/spreadsheet/cell_words.h"

#include <gtest/gtest.h>

namespace qm::platform {
namespace {

// Column letters run A-Z, then two letters and three, with no zero digit.
TEST(CellWordsTest, RefusedCellsAreNamedAsTheOfficeShowsThem) {
  const struct {
    CellRange cells;
    const char* words;
  } cases[] = {
      {{1, 1, 1, 1, 1}, "cell A1 of sheet 'Data'"},
      {{1, 5, 26, 14, 26}, "cells Z5:Z14 of sheet 'Data'"},
      {{1, 3, 27, 3, 52}, "cells AA3:AZ3 of sheet 'Data'"},
      {{1, 1048576, 702, 1048576, 703}, "cells ZZ1048576:AAA1048576 of sheet 'Data'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::string("the office refused to write ") + c.words + ": the sheet is protected",
              refusedWrite("Data", c.cells, "the sheet is protected"));
  }
}

}  // namespace
}  // namespace qm::platform
