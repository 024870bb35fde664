// The password prompt without a window: each showing tries its scripted
// entries with the prompt's own check, then gives up as Close does.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "app/pages/framework/password_prompt.h"
#include "app/services/options/option_file_settings.h"

namespace qm::pages {

class FakePasswordPrompt : public PasswordPrompt {
 public:
  explicit FakePasswordPrompt(services::OptionFileSettings& options) : options_(options) {}

  void show(const std::string& caption) override;

  std::deque<std::vector<std::string>> entries;  // one list per showing; none left: Close at once
  std::vector<std::string> captions;             // one per showing
 private:
  services::OptionFileSettings& options_;
};

}  // namespace qm::pages
