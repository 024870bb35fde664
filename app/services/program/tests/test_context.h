// A program context on fakes for the services tests: the program folder is a
// fresh temporary folder, the clock stands at 2024-05-24 13:05:09 UTC, the
// regional formats are German, and alerts and log entries are recorded.
#pragma once

#include <memory>
#include <string>

#include "app/services/reports/alert_display.h"
#include "app/services/program/program_context.h"
#include "platform/service_control/service_control.h"
#include "platform/process/system_log.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_dir.h"

namespace qm::services {

class TestContext {
 public:
  // `programName`: the program file the context stands for.
  explicit TestContext(const std::string& programName = "Quillmark");

  ProgramContext& operator*() { return *context_; }
  ProgramContext* operator->() { return context_.get(); }

  std::string folder() const { return dir_.path().string(); }
  // The folder's error.log, empty when there is none.
  std::string errorLog() const;

  platform::RecordingLogSink& log() const { return *log_; }
  RecordingAlertDisplay& alerts() const { return *alerts_; }
  platform::FakeServiceControl& serviceControl() const { return *serviceControl_; }

 private:
  testsupport::ScopedEnv zone_{"TZ", testsupport::kZoneUtc};
  testsupport::TempDir dir_;
  platform::RecordingLogSink* log_ = nullptr;
  RecordingAlertDisplay* alerts_ = nullptr;
  platform::FakeServiceControl* serviceControl_ = nullptr;
  std::unique_ptr<ProgramContext> context_;
};

}  // namespace qm::services
