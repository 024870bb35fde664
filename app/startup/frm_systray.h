// Automatic operation in the main program: an icon in the notification area
// (or, where there is none, a small stand-in window), a timer whose ticks
// scan the source folder when the schedule says so, and the conversion of
// every file found, one after another, on a worker thread so the icon's menu
// answers meanwhile. The protected actions ("Optionen", the double-click,
// "Beenden") ask for the settings password; asked for during a scan they act
// once the running file is finished, and the files left wait for a later
// scan. SIGTERM and SIGINT end the program as "Beenden" does, without asking.
#pragma once

#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/services/reports/event_logger.h"
#include "app/startup/automatic/schedule.h"
#include "app/startup/automatic/search_engine.h"
#include "app/engine/convert_main.h"
#include "app/startup/tray/cls_systray.h"
#include "platform/process/interrupt_watch.h"

class QLabel;
class QMenu;
class QPushButton;
class QThread;

namespace qm::services {
struct ProgramContext;
}

namespace qm::pages {
class PasswordPrompt;
}

namespace qm::startup {

class frm_systray : public QWidget {
  Q_OBJECT

 public:
  using Clock = automatic::Clock;

  // `leaveAutomaticOperation` opens the main window once the form has let
  // go of everything; `now` is the clock the schedule reads.
  frm_systray(services::ProgramContext& context, pages::PasswordPrompt& passwordPrompt, engine::ConvertMain convert,
              std::function<void()> leaveAutomaticOperation, std::function<Clock::time_point()> now = Clock::now);
  ~frm_systray() override;

  // The load handler: the texts, "Quillmark started.", the icon (or the
  // stand-in) and the schedule. False, after the error report, when the
  // source folder is missing: then nothing is shown and no timer runs.
  bool load();
  // The schedule from the options now and the timer to match; an option
  // that gives no schedule is reported and stops the timer.
  void sub_formLoad();
  // One tick: when it is due, the scan starts; during a scan it is dropped.
  void sub_timeraction();

  bool scanning() const { return worker_ != nullptr; }
  // The period the ticks come with, nothing while no timer runs.
  std::optional<std::chrono::milliseconds> timerPeriod() const;
  // The files the last scan found (read while no scan runs).
  const std::vector<std::string>& lst_foundfiles() const { return foundFiles_; }
  cls_SysTray& gSysTray() { return gSysTray_; }
  QMenu& mnu_systray() const { return *mnu_systray_; }
  // The window that stands in for the icon; shown only where there is no
  // notification area. It cannot be closed: with the main window hidden it
  // is the only way back into the program.
  QWidget& standIn() const { return *standIn_; }

 public slots:
  void mnu_systray_option_Click();
  void mnu_systray_exit_Click();
  void gSysTray_LButtonDblClk();

 signals:
  // "Beenden" or a signal ended automatic operation; the program ends with the status.
  void programEnds(int exitStatus);
  // A due tick's scan has ended (with its conversions).
  void scanDone();

 protected:
  // Keeps the stand-in open against the window manager's close.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // What was asked for during a scan, done when it ends; a later request
  // replaces an earlier one only when it is stronger.
  enum class Request { None, Options, DoubleClick, Exit, Signal };

  std::optional<automatic::Schedule> currentSchedule();
  void startScan(const automatic::Schedule& schedule);
  void scanFinished();
  void request(Request request);
  // The settings password gate; false also when the program ended meanwhile.
  bool passwordAccepted();
  void act(Request request);
  void tmr_run_Timer();
  void showActivity(const QString& text);
  // Stops the timers and the signal watch and takes the icon away.
  void closeTray();
  void leaveAutomaticOperation();
  void endProgram(bool bySignal);
  void writeServiceLine(const std::string& text);

  services::ProgramContext& context_;
  pages::PasswordPrompt& passwordPrompt_;
  engine::ConvertMain convert_;
  std::function<void()> leave_;
  std::function<Clock::time_point()> now_;
  services::cls_EventLogger eventLog_;
  automatic::SearchEngine engine_;

  cls_SysTray gSysTray_;
  QMenu* mnu_systray_;
  QLabel* lbl_timer_;
  QWidget* standIn_;
  QLabel* pic_standin_;
  QLabel* lbl_standin_;
  QTimer apiTimer_;
  QTimer tmr_run_;
  QTimer signalWatch_;
  QString idleText_;
  int animationIndex_ = 0;

  std::optional<automatic::ScheduleTicks> ticks_;
  std::optional<platform::InterruptWatch> interrupts_;
  QThread* worker_ = nullptr;
  std::atomic<bool> stopAfterFile_ = false;
  std::vector<std::string> foundFiles_;     // written by the worker while it runs
  std::vector<std::string> failedFiles_;    // likewise: files whose conversion threw
  Request requested_ = Request::None;
  bool asking_ = false;  // the password prompt is up
  bool ended_ = false;
  bool endedByUser_ = false;
};

}  // namespace qm::startup
