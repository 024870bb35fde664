// The page services on the services' test context, with scripted message
// boxes and password prompt and a recorded end of the process.
#pragma once

#include <vector>

#include "app/pages/framework/page_services.h"
#include "app/pages/tests/fake_password_prompt.h"
#include "app/pages/tests/fake_prompter.h"
#include "app/services/program/tests/test_context.h"

namespace qm::pages {

struct PageTestServices {
  services::TestContext context;
  FakePrompter prompter;
  FakePasswordPrompt passwordPrompt{context->options};
  std::vector<int> exitStatuses;
  PageServices services{*context, false, false, prompter, passwordPrompt,
                        [this](int status) { exitStatuses.push_back(status); }, false, nullptr};
};

}  // namespace qm::pages
