// Reads an .xls sheet back through two independent readers, python3-xlrd and
// LibreOffice, so tests see what a written worksheet really holds. Both are
// installed by scripts/setup; a missing reader, a failed run or a time-out
// throws with the reader's own output, so the test fails and says why.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qm::engine::testing {

// Rows of cell texts, each row as wide as the sheet's used range.
using Grid = std::vector<std::vector<std::string>>;

// Values as xlrd reads them: whole numbers without ".0", others in their
// shortest form, texts as they stand.
Grid readWithXlrd(const std::filesystem::path& xls);
// One line per filled cell: row and column from 1, cell kind, format string,
// horizontal alignment; tab-separated.
std::string readFormatsWithXlrd(const std::filesystem::path& xls);
// LibreOffice's CSV export of the sheet (values as shown), made in `workDir`
// with a private profile there, so parallel tests do not meet.
Grid readWithLibreOffice(const std::filesystem::path& xls, const std::filesystem::path& workDir);

Grid parseCsv(std::string_view text);

}  // namespace qm::engine::testing
