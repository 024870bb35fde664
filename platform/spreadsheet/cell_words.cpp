/*
 * Turns cell coordinates into the A1 words a user reads and builds a refused write's message from
 * them; refusedWrite uses a1Cells, which uses columnLetters for each corner.
 */
#include "platform/spreadsheet/cell_words.h"

namespace qm::platform {

std::string columnLetters(int column) {
  std::string letters;
  // Base 26 with no zero digit: 28 gives (27 % 26 = 1) 'B', then column becomes 27 / 26 = 1,
  // giving 'A' in front, so "AB"; zero or a negative column yields an empty string.
  for (; column > 0; column = (column - 1) / 26) letters.insert(letters.begin(), char('A' + (column - 1) % 26));
  return letters;
}

std::string a1Cells(const CellRange& cells) {
  std::string reference = columnLetters(cells.firstColumn) + std::to_string(cells.firstRow);
  if (cells.lastRow != cells.firstRow || cells.lastColumn != cells.firstColumn) {
    reference += ":" + columnLetters(cells.lastColumn) + std::to_string(cells.lastRow);
  }
  return reference;
}

std::string refusedWrite(const std::string& sheetName, const CellRange& cells, const std::string& why) {
  const bool one = cells.firstRow == cells.lastRow && cells.firstColumn == cells.lastColumn;
  return std::string("the office refused to write ") + (one ? "cell " : "cells ") + a1Cells(cells) + " of sheet '" +
         sheetName + "': " + why;
}

}  // namespace qm::platform
