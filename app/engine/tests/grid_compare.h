// Compares the cells of a written output with those another reader sees.
#pragma once

#include <string>

#include "app/engine/tests/xls_readers.h"

namespace qm::engine::testing {

// The rows without their trailing empty cells.
Grid trimmed(Grid grid);

// Cell by cell; a sheet cell keeps the blanks a CSV text loses, and
// LibreOffice shows numbers in their cell format ("#,##0.00"), so blanks
// around a text and the form of a number do not count.
void expectSameCells(const Grid& expected, const Grid& actual);

}  // namespace qm::engine::testing
