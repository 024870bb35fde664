// The windows a start can open. Main decides which; the program supplies the
// windows (tests supply fakes). Each show runs until the program ends and
// gives its exit status.
#pragma once

#include <functional>
#include <string>

namespace qm::startup {

class StartupWindows {
 public:
  virtual ~StartupWindows() = default;

  // The one-shot form: converts the start file, then ends the program.
  virtual int showOneShot() = 0;
  // The scheduler in the notification area.
  virtual int showScheduler() = 0;
  virtual int showMainWindow() = 0;
  // A message box titled "Quillmark" with the error icon and an OK button.
  virtual void showError(const std::string& text) = 0;
  // Runs `report`, an error report. Where the program has a screen its
  // alerts are windows, and the program lives until the last of them is
  // gone; a headless start returns at once. Gives `exitStatus`.
  virtual int reportAndWaitForAlerts(const std::function<void()>& report, int exitStatus) = 0;
};

}  // namespace qm::startup
