// What a workbook's file name says about its format.
#pragma once

#include <string>

namespace qm::platform {

// The rows and columns a sheet of that format can hold: 65,536 × 256 for
// the old binary formats (.xls, .xlt), 1,048,576 × 16,384 otherwise. The
// office drops whatever lies beyond when it stores the workbook.
struct SheetSize {
  int rows = 0;
  int columns = 0;
};
SheetSize sheetSizeOf(const std::string& path);

// The extension with its dot, lower case; empty when the file name has none.
std::string extensionOf(const std::string& path);

}  // namespace qm::platform
