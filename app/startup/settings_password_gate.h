// The gate of the tray forms' protected actions: the password prompt when a
// settings password is set.
#pragma once

namespace qm::services {
struct OptionFileSettings;
}

namespace qm::pages {
class PasswordPrompt;
}

namespace qm::startup {

// True at once without a settings password; otherwise shows the prompt
// modally and gives its verdict (settingsunlocked).
bool settingsPasswordAccepted(services::OptionFileSettings& options, pages::PasswordPrompt& prompt);

}  // namespace qm::startup
