// UTF-8 texts to the Windows-1252 bytes that the .xls worksheet and the
// Teal message files store.
#pragma once

#include <string>
#include <string_view>

namespace qm::services {

// Each character becomes its one Windows-1252 byte; a character the code page
// lacks, and each malformed UTF-8 sequence, becomes "?" (the code page's own
// replacement), so a text keeps its length in characters.
std::string toWindows1252(std::string_view utf8);

}  // namespace qm::services
