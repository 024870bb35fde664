// The windows of a start as Qt shows them. A start by the service, or one
// without a display, runs headless: Qt's offscreen platform, no message box
// (its text goes to standard error), nothing that waits for a click, and no
// wait after a one-shot conversion.
#pragma once

#include <memory>

#include "app/startup/one_shot_conversion.h"
#include "app/startup/startup_request.h"
#include "app/startup/startup_windows.h"

class QApplication;

namespace qm::services {
class AlertWindows;
struct ProgramContext;
}

namespace qm::startup {

class QtStartupWindows : public StartupWindows {
 public:
  // `argc` and `argv` must outlive this object (Qt keeps them).
  QtStartupWindows(int& argc, char** argv, services::ProgramContext& context, const StartupRequest& request,
                   ConvertMain convert);
  ~QtStartupWindows() override;

  int showOneShot() override;
  // The scheduler and the main window come later; for now the choice opens
  // nothing and says so on standard error.
  int showScheduler() override;
  int showMainWindow() override;
  void showError(const std::string& text) override;
  int reportAndWaitForAlerts(const std::function<void()>& report, int exitStatus) override;

 private:
  bool headless() const;
  // Created at first use, once the command line has been read.
  QApplication& application();

  int& argc_;
  char** argv_;
  services::ProgramContext& context_;
  const StartupRequest& request_;
  ConvertMain convert_;
  std::unique_ptr<QApplication> application_;
  services::AlertWindows* alertWindows_ = nullptr;  // the context's alerts once they are windows
};

}  // namespace qm::startup
