// A program context for binding tests: fixed regional formats (dd.MM.yyyy,
// ":" and "."), the program folder in a temporary folder, and the error
// reports kept.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/services/reports/alert_display.h"
#include "app/services/program/program_context.h"
#include "testsupport/temp_dir.h"

namespace qm::bindings::test {

class BindingTestContext {
 public:
  BindingTestContext();

  services::ProgramContext& operator*() { return *context_; }
  services::ProgramContext* operator->() { return context_.get(); }

  // The procedure names of the error reports so far, in order.
  std::vector<std::string> reportedProcedures() const;

 private:
  testsupport::TempDir folder_;
  std::unique_ptr<services::ProgramContext> context_;
  services::RecordingAlertDisplay* alerts_ = nullptr;
};

}  // namespace qm::bindings::test
