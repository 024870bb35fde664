// The reference outputs the converter tests compare with (under data/), and
// what the comparison leaves out. QM_UPDATE_GOLDEN=1 writes them anew from
// the outputs.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/engine/tests/xls_readers.h"

namespace qm::engine::testing {

std::filesystem::path referenceFile(const std::string& name);

// The CSV without its "Software" line, which carries the program's version.
std::string withoutSoftwareLine(const std::string& csv);

// Compares `actual` with the reference file, both as `comparable` leaves
// them, or writes the reference under QM_UPDATE_GOLDEN.
void expectReference(const std::filesystem::path& reference, const std::string& actual,
                     std::string (*comparable)(const std::string&));

// The row whose first cell is `label`, without its trailing empty cells;
// empty when there is none.
std::vector<std::string> rowOf(const Grid& grid, const std::string& label);

}  // namespace qm::engine::testing
