// The program's own version as the reports show it.
#pragma once

#include <string>

namespace qm::services {

// "Version: " + major + "." + minor + "." + revision, each a plain decimal number.
std::string versionText();
// The same version as the pages show it: "Version " + major + "." + minor +
// "  Build: " + revision.
std::string pageVersionText();

}  // namespace qm::services
