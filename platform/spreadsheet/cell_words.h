// Cells named as the office's users name them (column letters, A1
// references), and the words of a write the office refused, so that a
// report says which cells and why rather than where in the office it failed.
#pragma once

#include <string>

#include "platform/spreadsheet/spreadsheet_session.h"

namespace qm::platform {

// "A", "Z", "AA", ...: the column's letters in a reference.
std::string columnLetters(int column);

// "B5", or "B5:C14" for more than one cell.
std::string a1Cells(const CellRange& cells);

// "the office refused to write cells B5:B14 of sheet 'Lists': <why>".
std::string refusedWrite(const std::string& sheetName, const CellRange& cells, const std::string& why);

}  // namespace qm::platform
