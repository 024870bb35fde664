// Whether the loaded settings name folders and templates that are there;
// the start page and the run page warn when they do not.
#pragma once

namespace qm::services {
struct OptionFileSettings;
}

namespace qm::pages {

// The output and backup folders (a pattern with "$" counts as there: it is
// resolved only when a file is converted), the source folder, the template
// when the output is one, and the separate alarm template when it is used.
bool settingsPathsExist(const services::OptionFileSettings& options);

}  // namespace qm::pages
