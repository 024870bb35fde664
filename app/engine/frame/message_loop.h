// One pass of the window message loop between the steps of a conversion, so
// the run page stays responsive; nothing to do while it is not open.
#pragma once

#include "app/services/program/runtime_flags.h"

namespace qm::engine {

inline void letMessagesRun(const services::RuntimeFlags& runtime) {
  if (runtime.runpageactive && runtime.runform != nullptr) runtime.runform->processPendingEvents();
}

}  // namespace qm::engine
