/*
 * Records every question, then returns the next scripted answer; an unscripted box fails the test
 * and answers vbCancel.
 */
#include "app/pages/tests/fake_prompter.h"

#include <gtest/gtest.h>

namespace qm::pages {

int FakePrompter::MsgBox(const std::string& prompt, int style, const std::string& title) {
  calls.push_back({prompt, style, title});
  if (answers.empty()) {
    ADD_FAILURE() << "unexpected message box: " << prompt;
    return vbCancel;
  }
  const int answer = answers.front();
  answers.pop_front();
  return answer;
}

}  // namespace qm::pages
