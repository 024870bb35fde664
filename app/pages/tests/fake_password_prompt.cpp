/*
 * Records each caption and takes the next list of entries. The first entry that passes
 * passwordMatches unlocks the settings; if none passes, or no list is left, the settings stay
 * locked.
 */
#include "app/pages/tests/fake_password_prompt.h"

#include "app/services/options/settings_protection.h"

namespace qm::pages {

void FakePasswordPrompt::show(const std::string& caption) {
  captions.push_back(caption);
  std::vector<std::string> typed;
  if (!entries.empty()) {
    typed = std::move(entries.front());
    entries.pop_front();
  }
  for (const std::string& entry : typed) {
    if (services::passwordMatches(options_.settingspassword, entry)) {
      options_.settingsunlocked = true;
      return;
    }
  }
  options_.settingsunlocked = false;
}

}  // namespace qm::pages
