// The opening of a binding module's sample stream, the same for every
// family: under the procedure's trap, a run-time error is reported once
// (and noted for the caller) and gives a stream without rows, never one
// half set up.
#pragma once

#include <memory>

#include "app/bindings/core/reentry_guard.h"
#include "app/services/reports/error_report.h"

namespace qm::bindings {

// `Reader` is made from (context, functions, busy, request) and opened with
// what `openFile()` returns; after an error the reader is made anew from
// `none`, a request that reads nothing.
template <typename Reader, typename Functions, typename Request, typename OpenFile>
std::unique_ptr<Reader> openMeasReader(services::ProgramContext& context, const Functions& functions, bool& busy,
                                       bool& reported, const char* procedure, const Request& request,
                                       const Request& none, OpenFile openFile) {
  auto measReader = std::make_unique<Reader>(context, functions, busy, request);
  reported = false;
  services::Trap trap(context, procedure);
  try {
    ReentryGuard guard(busy);
    trap.step(10);
    measReader->open(openFile());
  } catch (...) {
    reported = true;
    trap.report();
    measReader = std::make_unique<Reader>(context, functions, busy, none);
  }
  return measReader;
}

}  // namespace qm::bindings
