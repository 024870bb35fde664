// The program's own version as the reports show it.
#pragma once

#include <string>

namespace qm::services {

// "Version: " + major + "." + minor + "." + revision, each a plain decimal number.
std::string versionText();
// The same version as the pages show it: "Version " + major + "." + minor +
// "  Build: " + revision.
std::string pageVersionText();

// The maker's web address, shown by the information page and opened by the
// launcher's link.
inline constexpr const char* kMakerWebAddress = "https://www.brumholt.example";

}  // namespace qm::services
