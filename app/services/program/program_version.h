// The program's own version as the reports show it.
#pragma once

#include <string>

namespace qm::services {

// "Version: " + major + "." + minor + "." + revision, each a plain decimal number.
std::string versionText();
// The same version as the pages show it: "Version " + major + "." + minor +
// "  Build: " + revision.
std::string pageVersionText();

// The comment and company texts of the program's version information.
inline constexpr const char* kProgramDescription =
    "Converts the data files of Brumholt recorders into CSV, Excel and text files.";
inline constexpr const char* kCompanyName = "Brumholt";

// The maker's web address, shown by the information page and opened by the
// launcher's link.
inline constexpr const char* kMakerWebAddress = "https://www.brumholt.example";

}  // namespace qm::services
