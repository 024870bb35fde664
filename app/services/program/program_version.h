// The program's own version as the reports show it.
#pragma once

#include <string>

namespace qm::services {

// "Version: " + major + "." + minor + "." + revision, each a plain decimal number.
std::string versionText();

}  // namespace qm::services
