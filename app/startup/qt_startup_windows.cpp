/*
 * Qt's side of StartupWindows. application() creates the QApplication at first use. When headless
 * it selects the offscreen platform first; with a screen it installs AlertWindows as the context's
 * alerts. Each show method runs app.exec() and clears the tray and main window once the loop ends.
 * The one-shot form, the tray and the main window end the loop through endAfterAlerts or
 * pageServices_.exitProcess, both calling QCoreApplication::exit. startAutomaticOperation and
 * leaveTray switch between a hidden main window and the tray without destroying the window.
 */
#include "app/startup/qt_startup_windows.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <iostream>

#include "app/pages/main_window/frm_mdi_main.h"
#include "app/pages/main_window/page_table.h"
#include "app/services/alert/alert_windows.h"
#include "app/services/program/program_context.h"
#include "app/startup/exit_status.h"
#include "app/startup/frm_systray.h"
#include "app/startup/frm_systray_once.h"
#include "app/startup/lent_runtime_folder.h"
#include "app/startup/one_shot_conversion.h"
#include "app/startup/settings_password_gate.h"
#include "platform/desktop/display_presence.h"

namespace qm::startup {
namespace {

constexpr char kProgramTitle[] = "Quillmark";

// Gives kExitWindowUnavailable after one line on standard error; nothing is opened.
int sayUnavailable(const std::string& window) {
  std::cerr << kProgramTitle << ": " << window << " is not available yet; nothing opens.\n";
  return kExitWindowUnavailable;
}

}  // namespace

QtStartupWindows::QtStartupWindows(int& argc, char** argv, services::ProgramContext& context,
                                   const StartupRequest& request, engine::ConvertMain convert)
    : argc_(argc),
      argv_(argv),
      context_(context),
      request_(request),
      convert_(std::move(convert)),
      loginPrompt_(context),
      printer_(context, printSystem_),
      // The switches and the end come with the main window (openMainWindow).
      pageServices_{context,  false,    false,   prompter_, loginPrompt_,
                    {},       false,    nullptr, printer_,
                    bindings::programFolderReaderFunctions(context.program.folder), dialogs_, convert_, {}} {}

QtStartupWindows::~QtStartupWindows() = default;

// Evaluated on every call, not cached.
bool QtStartupWindows::headless() const { return context_.startup.STARTSFROMSERVICE || !platform::displayPresent(); }

QApplication& QtStartupWindows::application() {
  if (!application_) {
    // The platform is read when QApplication is constructed, so the variable must be set before
    // that.
    if (headless()) qputenv("QT_QPA_PLATFORM", "offscreen");
    {
      // The LentRuntimeFolder lives only for the construction of QApplication.
      const LentRuntimeFolder runtimeFolder;
      application_ = std::make_unique<QApplication>(argc_, argv_);
    }
    QApplication::setApplicationName(kProgramTitle);
    // Closing the last window does not end the loop; only an explicit QCoreApplication::exit does.
    QApplication::setQuitOnLastWindowClosed(false);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      // Without a primary screen, context_.screen keeps whatever it held before.
      context_.screen = {screen->logicalDotsPerInchX(), screen->logicalDotsPerInchY()};
    }
    // With a screen, the error report's alerts are windows.
    if (!headless()) {
      // alertWindows_ does not own the object; the context does. Headless it stays null, which
      // endAfterAlerts and the one-shot wait treat as having no alerts.
      auto alerts = std::make_unique<services::AlertWindows>();
      alertWindows_ = alerts.get();
      context_.alerts = std::move(alerts);
    }
  }
  return *application_;
}

int QtStartupWindows::showOneShot() {
  QApplication& app = application();
  // The wait is there to show the icon: headless, it would only delay every
  // file the service hands over.
  const auto wait = headless() ? std::chrono::milliseconds::zero() : frm_systrayOnce::kWaitBeforeEnd;
  // The form gets the conversion, the way into the main window carrying the conversion's status,
  // the wait, and the password gate.
  frm_systrayOnce form([this] { return convertStartFile(context_, request_, convert_); },
                       [this](int status) { openMainWindow(status); }, wait, [this] { return passwordAccepted(); });
  QObject::connect(&form, &frm_systrayOnce::programEnds, &app, [this](int status) { endAfterAlerts(status); });
  form.load();
  const int status = app.exec();
  // A main window opened from the icon is destroyed before the status is returned.
  mainWindow_.reset();
  return status;
}

int QtStartupWindows::showScheduler() {
  QApplication& app = application();
  // A tray whose load finds no source folder is not kept; the main window takes over and its
  // status is returned.
  if (!openTray()) return showMainWindow();
  const int status = app.exec();
  tray_.reset();
  mainWindow_.reset();
  return status;
}

bool QtStartupWindows::openTray() {
  // The old tray goes before the new one is built, so at most one exists.
  tray_.reset();
  tray_ = std::make_unique<frm_systray>(context_, loginPrompt_, convert_, [this] { leaveTray(); });
  // The tray's end is routed through endAfterAlerts, so the loop ends only once its alert windows
  // are closed.
  QObject::connect(tray_.get(), &frm_systray::programEnds, application_.get(),
                   [this](int status) { endAfterAlerts(status); });
  if (tray_->load()) return true;
  tray_.reset();
  return false;
}

void QtStartupWindows::leaveTray() {
  // The existing window is reused, so its pages and their edits are as they were when automatic
  // operation started.
  if (mainWindow_) {
    mainWindow_->show();
    mainWindow_->activateWindow();
    return;
  }
  if (headless()) {
    // With no main window and no screen, the loop ends with kExitWindowUnavailable.
    QCoreApplication::exit(sayUnavailable("Without a screen, the main window"));
    return;
  }
  openMainWindow(kExitMainWindowClosed);
}

void QtStartupWindows::startAutomaticOperation() {
  // What the tray relies on, whoever starts it: leaving asks for the password
  // again, and its conversions, on a thread of their own, write no status
  // lines into the hidden run page.
  context_.options.settingsunlocked = false;
  context_.runtime.runpageactive = false;
  // The window is hidden, not destroyed; processEvents runs pending events before the tray loads.
  mainWindow_->hide();
  QCoreApplication::processEvents();
  // When the tray cannot start, the same window is shown again.
  if (!openTray()) mainWindow_->show();
}

bool QtStartupWindows::passwordAccepted() { return settingsPasswordAccepted(context_.options, loginPrompt_); }

int QtStartupWindows::showMainWindow() {
  if (headless()) return sayUnavailable("Without a screen, the main window");
  QApplication& app = application();
  openMainWindow(kExitMainWindowClosed);
  const int status = app.exec();
  tray_.reset();
  mainWindow_.reset();
  return status;
}

void QtStartupWindows::openMainWindow(int status) {
  // What the option layer has to tell now goes to a message box.
  context_.notifier = [](const std::string& message) {
    QMessageBox::information(QApplication::activeWindow(), kProgramTitle, QString::fromStdString(message));
  };
  pageServices_.NOSPLASH = request_.NOSPLASH;
  pageServices_.CONFIGURATION = request_.CONFIGURATION;
  // The window's ExitProgram ends the program with the status of this start.
  pageServices_.exitProcess = [status](int) { QCoreApplication::exit(status); };
  pageServices_.startAutomaticOperation = [this] { startAutomaticOperation(); };
  mainWindow_ = std::make_unique<pages::frm_mdi_main>(pageServices_, pages::mainWindowForms(pageServices_));
  mainWindow_->Form_Load();
  mainWindow_->show();
}

void QtStartupWindows::endAfterAlerts(int status) {
  // With no AlertWindows (headless) or none shown, the loop ends at once.
  if (!alertWindows_ || alertWindows_->shownCount() == 0) {
    QCoreApplication::exit(status);
    return;
  }
  alertWindows_->whenAllGone([status] { QCoreApplication::exit(status); });
}

int QtStartupWindows::reportAndWaitForAlerts(const std::function<void()>& report, int exitStatus) {
  // Headless there is no event loop: the report runs and the status returns directly.
  if (headless()) {
    report();
    return exitStatus;
  }
  QApplication& app = application();
  report();
  // Not headless, application() has set alertWindows_; with no window shown the status returns
  // without running the loop.
  if (alertWindows_->shownCount() == 0) return exitStatus;
  alertWindows_->whenAllGone([exitStatus] { QCoreApplication::exit(exitStatus); });
  return app.exec();
}

void QtStartupWindows::showError(const std::string& text) {
  if (headless()) {
    std::cerr << kProgramTitle << ": " << text << '\n';
    return;
  }
  // Called only so that a QApplication exists before the message box is shown.
  application();
  QMessageBox::critical(nullptr, kProgramTitle, QString::fromStdString(text));
}

}  // namespace qm::startup
