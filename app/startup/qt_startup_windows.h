// The windows of a start as Qt shows them. A start by the service, or one
// without a display, runs headless: Qt's offscreen platform, no message box
// (its text goes to standard error), nothing that waits for a click, no main
// window, and no wait after a one-shot conversion.
#pragma once

#include <memory>

#include "app/pages/framework/message_box_prompter.h"
#include "app/pages/framework/page_dialogs.h"
#include "app/pages/framework/page_services.h"
#include "app/pages/password/login_prompt.h"
#include "app/engine/convert_main.h"
#include "app/startup/startup_request.h"
#include "app/startup/startup_windows.h"
#include "app/services/print/mod_print.h"
#include "platform/printing/cups_print_system.h"

class QApplication;

namespace qm::pages {
class frm_mdi_main;
}

namespace qm::services {
class AlertWindows;
struct ProgramContext;
}

namespace qm::startup {

class frm_systray;

class QtStartupWindows : public StartupWindows {
 public:
  // `argc` and `argv` must outlive this object (Qt keeps them).
  QtStartupWindows(int& argc, char** argv, services::ProgramContext& context, const StartupRequest& request,
                   engine::ConvertMain convert);
  ~QtStartupWindows() override;

  // Ends once the conversion is done and no alert of it is open, or, when
  // the icon asked for the main window, through the window's ExitProgram,
  // with the conversion's status either way.
  int showOneShot() override;
  // Automatic operation until "Beenden" or a signal ends it (status 0), or
  // until the user leaves it for the main window, which then ends the
  // program. A missing source folder: the report, then the main window.
  int showScheduler() override;
  // Runs until ExitProgram and gives its status; headless, nothing opens and
  // a line on standard error says so.
  int showMainWindow() override;
  void showError(const std::string& text) override;
  int reportAndWaitForAlerts(const std::function<void()>& report, int exitStatus) override;

  // The run page's start of automatic operation (PageServices): the main
  // window is hidden, not closed, and the notification area takes over with
  // a fresh schedule. Leaving it shows the same window again, its pages and
  // their edits as they were; where the schedule cannot start (the source
  // folder went meanwhile) the report is given and the window comes back.
  void startAutomaticOperation();

 private:
  bool headless() const;
  // Created at first use, once the command line has been read.
  QApplication& application();
  // Builds, loads and shows the main window; it ends the program with `status`.
  void openMainWindow(int status);
  // A fresh frm_systray in place of the one before; false, and none kept,
  // when its load found no source folder.
  bool openTray();
  // The tray was left: the main window it was started from, else a new one.
  void leaveTray();
  bool passwordAccepted();
  // Ends the event loop with `status` once no alert window is open.
  void endAfterAlerts(int status);

  int& argc_;
  char** argv_;
  services::ProgramContext& context_;
  const StartupRequest& request_;
  engine::ConvertMain convert_;
  std::unique_ptr<QApplication> application_;
  services::AlertWindows* alertWindows_ = nullptr;  // the context's alerts once they are windows
  pages::MessageBoxPrompter prompter_;
  pages::LoginPrompt loginPrompt_;
  platform::CupsPrintSystem printSystem_;
  services::mod_print printer_;
  pages::ControlDialogs dialogs_;
  pages::PageServices pageServices_;
  std::unique_ptr<pages::frm_mdi_main> mainWindow_;
  // Kept, hidden, once left: it goes when the next start replaces it.
  std::unique_ptr<frm_systray> tray_;
};

}  // namespace qm::startup
