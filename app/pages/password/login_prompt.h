// The password prompt of the running program: frm_login, modal over the
// window that is active when it is asked for.
#pragma once

#include "app/pages/framework/password_prompt.h"

namespace qm::services {
struct ProgramContext;
}

namespace qm::pages {

class LoginPrompt : public PasswordPrompt {
 public:
  explicit LoginPrompt(services::ProgramContext& context) : context_(context) {}

  void show(const std::string& caption) override;

 private:
  services::ProgramContext& context_;
};

}  // namespace qm::pages
