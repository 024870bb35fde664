// The page services on the services' test context, with scripted message
// boxes, password prompt and dialogs, a recorded end of the process, a fixed
// set of printers and no reader library (tests give the tables they need).
#pragma once

#include <vector>

#include "app/pages/framework/page_services.h"
#include "app/pages/tests/fake_page_dialogs.h"
#include "app/pages/tests/fake_password_prompt.h"
#include "app/pages/tests/fake_prompter.h"
#include "app/services/program/tests/test_context.h"
#include "platform/printing/print_system.h"

namespace qm::pages {

struct PageTestServices {
  services::TestContext context;
  FakePrompter prompter;
  FakePasswordPrompt passwordPrompt{context->options};
  std::vector<int> exitStatuses;
  platform::RecordingPrintSystem printSystem;
  services::mod_print printer{*context, printSystem};
  FakePageDialogs dialogs;
  PageServices services{*context, false, false, prompter, passwordPrompt,
                        [this](int status) { exitStatuses.push_back(status); }, false, nullptr, printer, {}, dialogs, {}, {}};
};

}  // namespace qm::pages
