/*
 * Asks for the settings password only when one is set, and takes the verdict from settingsunlocked
 * after the prompt.
 */
#include "app/startup/settings_password_gate.h"

#include "app/pages/framework/password_prompt.h"
#include "app/services/options/option_file_settings.h"

namespace qm::startup {

bool settingsPasswordAccepted(services::OptionFileSettings& options, pages::PasswordPrompt& prompt) {
  if (options.settingspassword.empty()) return true;
  prompt.show({});
  return options.settingsunlocked;
}

}  // namespace qm::startup
