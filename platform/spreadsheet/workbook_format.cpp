/*
 * Reads the format from the lower-cased extension. .XLS and .xlt get 65,536 × 256; any other
 * extension, or none, gets 1,048,576 × 16,384.
 */
#include "platform/spreadsheet/workbook_format.h"

#include <filesystem>

#include "platform/text/ascii_case.h"

namespace qm::platform {

std::string extensionOf(const std::string& path) {
  return lowerAsciiText(std::filesystem::path(path).extension().string());
}

SheetSize sheetSizeOf(const std::string& path) {
  const std::string extension = extensionOf(path);
  if (extension == ".xls" || extension == ".xlt") return {65'536, 256};
  return {1'048'576, 16'384};
}

}  // namespace qm::platform
