// One pass of the window message loop between the steps of a conversion, so
// the run page stays responsive; nothing to do while it is not open.
#pragma once

#include <string>

#include "app/services/program/program_context.h"
#include "app/services/program/runtime_flags.h"
#include "app/services/reports/status_list.h"

namespace qm::engine {

inline void letMessagesRun(const services::RuntimeFlags& runtime) {
  if (runtime.runpageactive && runtime.runform != nullptr) runtime.runform->processPendingEvents();
}

// A status line, shown at once.
inline void showStatus(services::ProgramContext& context, const std::string& text) {
  services::fkt_lststatus(context, text);
  letMessagesRun(context.runtime);
}

}  // namespace qm::engine
