// Finding a macro in the source text of a Basic module.
#pragma once

#include <string_view>

namespace qm::platform::libreoffice {

// True when the module declares `Sub <name>` (optionally Public or
// Private), letter case ignored, as a macro call by bare name finds it.
bool declaresSub(std::string_view source, std::string_view name);

}  // namespace qm::platform::libreoffice
