// The password prompt as the pages see it: shown modally, it leaves its
// verdict in the options' settingsunlocked.
#pragma once

#include <string>

namespace qm::pages {

class PasswordPrompt {
 public:
  virtual ~PasswordPrompt() = default;
  // Shows the prompt with `caption` over its entry (empty: the design
  // caption) and returns once it is closed.
  virtual void show(const std::string& caption) = 0;
};

}  // namespace qm::pages
