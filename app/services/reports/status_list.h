// Status lines of a conversion: shown in the run page's list while that page
// is open, and in debug mode also appended to status.log.
#pragma once

#include <cstddef>
#include <string>

namespace qm::services {

struct ProgramContext;

// The list is emptied before a line that would make it hold more than this many entries plus one.
inline constexpr std::size_t kStatusListLimit = 32760;

// True when the line was shown; false while the run page is not active. An
// error (no run page set, a failing page) is reported as
// "fkt_lststatus of Modul mod_fkt" and gives false.
bool fkt_lststatus(ProgramContext& context, const std::string& text);

}  // namespace qm::services
