// The one-shot form: never visible itself, it shows an icon in the
// notification area while the file given on the command line converts, then
// waits (three seconds where there is a screen to show the icon on) and ends
// the program. The conversion runs on a worker thread, so the icon's menu
// answers meanwhile. Asked for the main window, it asks for the settings
// password and opens the window once the file is finished (the prompt and
// the window's load read the options the conversion may reload), and the
// window then ends the program; refused, the form ends as it would have.
#pragma once

#include <QWidget>
#include <chrono>
#include <functional>

#include "app/startup/tray/cls_systray.h"

class QMenu;
class QThread;

namespace qm::startup {

class frm_systrayOnce : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kWaitBeforeEnd{3000};

  // `conversion` converts the start file and gives the exit status; it runs
  // on the worker thread. `openMainWindow` runs on the form's thread with the
  // conversion's status, which the window ends the program with, once
  // `passwordAccepted` (the settings password gate; none: always) has let
  // it. A wait of 0 ends the program as soon as the conversion is done.
  frm_systrayOnce(std::function<int()> conversion, std::function<void(int conversionStatus)> openMainWindow,
                  std::chrono::milliseconds waitBeforeEnd = kWaitBeforeEnd,
                  std::function<bool()> passwordAccepted = {});
  ~frm_systrayOnce() override;

  std::chrono::milliseconds waitBeforeEnd() const { return waitBeforeEnd_; }

  // Shows the icon where there is a notification area and starts the
  // conversion; programEnds follows once it is done.
  void load();

  QMenu& mnu_systray() const { return *mnu_systray_; }
  cls_SysTray& gSysTray() { return gSysTray_; }

 public slots:
  // "Optionen" and the double-click: the icon goes at once; once the running
  // file is finished the password is asked for, and the main window opens
  // (programEnds then never follows) or the form ends as it would have.
  void mnu_systray_option_Click();
  // "Beenden": the icon goes and the program ends as soon as the running
  // file is finished, without the wait.
  void mnu_systray_exit_Click();

 signals:
  void programEnds(int exitStatus);

 private:
  void conversionDone();
  void openMainWindow();
  void endAfterTheWait();

  std::function<int()> conversion_;
  std::function<void(int)> openMainWindow_;
  std::chrono::milliseconds waitBeforeEnd_;
  std::function<bool()> passwordAccepted_;
  QMenu* mnu_systray_;
  cls_SysTray gSysTray_;
  QThread* worker_ = nullptr;
  int exitStatus_ = 0;  // written by the worker before it finishes
  bool exitRequested_ = false;
  bool mainWindowRequested_ = false;
  bool converted_ = false;
  bool waiting_ = false;  // the wait after the conversion runs
};

}  // namespace qm::startup
