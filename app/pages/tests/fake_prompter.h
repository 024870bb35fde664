// Message boxes answered from a script; each question is recorded.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "app/pages/framework/prompter.h"

namespace qm::pages {

struct PromptCall {
  std::string prompt;
  int style = 0;
  std::string title;
};

class FakePrompter : public Prompter {
 public:
  int MsgBox(const std::string& prompt, int style, const std::string& title) override;

  std::deque<int> answers;  // a box beyond the script fails the test and answers Cancel
  std::vector<PromptCall> calls;
};

}  // namespace qm::pages
