// The office's store filter for each workbook format it can write.
#pragma once

#include <string>
#include <vector>

namespace qm::platform::libreoffice {

// The filter name for the file's extension (case ignored); empty when the
// office cannot store that format (.xlsb it reads only; .xltm would lose
// its macros).
std::string storeFilterFor(const std::string& path);
// The extensions, with the dot, that have a filter.
std::vector<std::string> storableExtensions();

}  // namespace qm::platform::libreoffice
