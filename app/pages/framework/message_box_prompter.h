// The message boxes of the running program: Qt's message box with the
// buttons and icon the style asks for.
#pragma once

#include "app/pages/framework/prompter.h"

namespace qm::pages {

class MessageBoxPrompter : public Prompter {
 public:
  // Modal over the active window; an empty title gives the program's name.
  int MsgBox(const std::string& prompt, int style, const std::string& title) override;
};

}  // namespace qm::pages
