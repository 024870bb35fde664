// Starts as Qt shows them. A missing file: with a display the error report's
// alert is a window and the program lives until it is gone; without one the
// program ends at once. A file to convert: the program ends as soon as the
// conversion is done, unless a screen shows the icon.
#include "app/startup/qt_startup_windows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QMessageBox>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <vector>

#include "app/services/alert/alert_windows.h"
#include "app/services/alert/frm_alert_window.h"
#include "app/services/reports/error_report.h"
#include "app/services/program/tests/test_context.h"
#include "app/pages/main_window/frm_mdi_main.h"
#include "app/startup/exit_status.h"
#include "app/startup/frm_systray.h"
#include "app/startup/frm_systray_once.h"
#include "app/startup/mod_main.h"
#include "testsupport/eventually.h"
#include "testsupport/scoped_env.h"

namespace qm::startup {
namespace {

using testsupport::ScopedEnv;
using namespace std::chrono_literals;

// Only visible alert windows count; hidden ones are left out.
std::vector<services::frmAlertWindow*> shownAlerts() {
  std::vector<services::frmAlertWindow*> alerts;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* alert = dynamic_cast<services::frmAlertWindow*>(widget);
    if (alert && alert->isVisible()) alerts.push_back(alert);
  }
  return alerts;
}

// What the user does while the program runs: the test's own steps on the
// program's event loop, set up as soon as the program builds its application.
struct UserAtTheScreen {
  // Alerts shown at the first turn of the program's event loop.
  std::size_t alertsSeen = 0;
  // Alerts still shown half a second later, before any click.
  std::size_t alertsAfterAWhile = 0;
  bool clicked = false;
};
// A plain pointer, because a pre-routine takes no captures; while it is null the routine does
// nothing, so other starts are unaffected.
UserAtTheScreen* user = nullptr;

// Registered with qAddPreRoutine, it runs when the program constructs its application; the timers
// then fire on the program's own loop.
void whenTheApplicationIsBuilt() {
  if (!user) return;
  QTimer::singleShot(0, [] { user->alertsSeen = shownAlerts().size(); });
  // Nobody has clicked yet: the alert, and with it the program, must still be there.
  QTimer::singleShot(500ms, [] {
    const auto alerts = shownAlerts();
    user->alertsAfterAWhile = alerts.size();
    // Clicking each shown alert is the user's answer; the test then expects Main to return.
    for (auto* alert : alerts) QTest::mouseClick(alert, Qt::LeftButton);
    user->clicked = true;
  });
}

class StartWithMissingFile : public ::testing::Test {
 protected:
  // Once for the suite: qAddPreRoutine adds to a list on every call.
  static void SetUpTestSuite() { qAddPreRoutine(whenTheApplicationIsBuilt); }

  int start() {
    QtStartupWindows windows(argc_, argv_, *context_, request_, {});
    return Main(*context_, request_, {"/SOURCE:" + context_.folder() + "/missing.qnd"}, windows);
  }

  // The offscreen platform lets Qt run without a real display, so DISPLAY alone decides which path
  // Main takes; ScopedEnv restores each variable afterwards.
  ScopedEnv platform_{"QT_QPA_PLATFORM", "offscreen"};
  ScopedEnv wayland_{"WAYLAND_DISPLAY", std::nullopt};
  services::TestContext context_;
  StartupRequest request_;
  int argc_ = 1;
  // Qt keeps argc and argv for the application's lifetime, so they are members and writable.
  char name_[10] = "Quillmark";
  char* argv_[2] = {name_, nullptr};
};

TEST_F(StartWithMissingFile, WithADisplayOneAlertWindowOpensAndTheProgramWaitsForIt) {
  const ScopedEnv display("DISPLAY", ":quillmark-test");
  UserAtTheScreen atTheScreen;
  // Set before the start and cleared after it, so applications of later tests see null.
  user = &atTheScreen;

  EXPECT_EQ(kExitStartFileMissing, start());
  user = nullptr;

  EXPECT_EQ(1u, atTheScreen.alertsSeen);
  EXPECT_EQ(1u, atTheScreen.alertsAfterAWhile);
  // Without the click, Main would still be waiting, so a false value means the program ended under
  // an open alert.
  EXPECT_TRUE(atTheScreen.clicked) << "the program ended before the alert was closed";
  EXPECT_NE(nullptr, dynamic_cast<services::AlertWindows*>(context_->alerts.get())) << "the alerts are windows";
  EXPECT_NE(std::string::npos, context_.errorLog().find("missing.qnd"));
}

TEST_F(StartWithMissingFile, WithoutADisplayTheProgramEndsAtOnce) {
  const ScopedEnv display("DISPLAY", std::nullopt);

  EXPECT_EQ(kExitStartFileMissing, start());

  EXPECT_EQ(nullptr, QCoreApplication::instance()) << "no window system was started";
  // The test context records the one report that went to standard error.
  EXPECT_EQ(1u, context_.alerts().shown.size()) << "the report's text goes to standard error";
  EXPECT_NE(std::string::npos, context_.errorLog().find("missing.qnd"));
}

// What a one-shot start showed: the wait its form was built with, seen on
// the program's event loop before the conversion can end it.
struct OneShotSeen {
  // Set for a case whose program would wait, so the test ends its loop instead of sitting through
  // the wait.
  bool endBeforeTheWait = false;  // the test ends a program that would wait
  // Empty until the routine finds a frm_systrayOnce; the check then tells a missing form from a
  // zero wait.
  std::optional<std::chrono::milliseconds> wait;
};
OneShotSeen* oneShot = nullptr;
// An exit status the program itself does not use, so an end forced by the test is recognisable.
constexpr int kEndedByTheTest = 99;

void whenTheOneShotApplicationIsBuilt() {
  if (!oneShot) return;
  QTimer::singleShot(0, [] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      // Each frm_systrayOnce found overwrites the value; the cases expect one.
      if (const auto* form = dynamic_cast<frm_systrayOnce*>(widget)) oneShot->wait = form->waitBeforeEnd();
    }
    if (oneShot->endBeforeTheWait) QCoreApplication::exit(kEndedByTheTest);
  });
}

TEST(OneShotStart, EndsAsSoonAsTheConversionIsDoneUnlessAScreenShowsTheIcon) {
  // Registered on each run of this test; the null guard keeps earlier registrations harmless.
  qAddPreRoutine(whenTheOneShotApplicationIsBuilt);
  const struct {
    const char* label;
    std::optional<std::string> display;
    bool byTheService;
    std::chrono::milliseconds wait;
  } cases[] = {
      {"no display", std::nullopt, false, 0ms},
      {"started by the service", ":quillmark-test", true, 0ms},
      {"started at a screen", ":quillmark-test", false, frm_systrayOnce::kWaitBeforeEnd},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
    const ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    const ScopedEnv display("DISPLAY", c.display);
    services::TestContext context;
    const std::string file = context.folder() + "/run.qnd";
    std::ofstream(file) << "recording";
    StartupRequest request;
    int conversions = 0;
    const engine::ConvertMain convert = [&](const std::string&, const std::string&, const std::string&, bool interactive) {
      ++conversions;
      // A start by the service converts non-interactively; the other starts interactively.
      EXPECT_EQ(!c.byTheService, interactive);
      // SkippedAsListed is the outcome that gives kExitAlreadyConverted below.
      return engine::ConvertOutcome::SkippedAsListed;
    };
    std::vector<std::string> arguments = {"/SOURCE:" + file, "/TARGET:run"};
    if (c.byTheService) arguments.push_back("/STARTSFROMSERVICE");
    int argc = 1;
    char name[10] = "Quillmark";
    char* argv[2] = {name, nullptr};
    OneShotSeen seen;
    seen.endBeforeTheWait = c.wait > 0ms;
    oneShot = &seen;
    int status = -1;
    {
      QtStartupWindows windows(argc, argv, *context, request, convert);
      status = Main(*context, request, arguments, windows);
    }
    oneShot = nullptr;

    EXPECT_EQ(c.wait, seen.wait);
    // A case ended by the test has status kEndedByTheTest, so its status and conversion count are
    // not checked.
    if (seen.endBeforeTheWait) continue;
    EXPECT_EQ(kExitAlreadyConverted, status) << "the program ends with the conversion's status";
    EXPECT_EQ(1, conversions);
  }
}

// What the user saw of a one-shot start whose conversion raised an alert.
struct AlertSeen {
  // Exactly one alert still open one second after the form's wait.
  bool alertAfterTheWait = false;
  bool ended = false;
};
AlertSeen* alertSeen = nullptr;

void whenTheAlertApplicationIsBuilt() {
  if (!alertSeen) return;
  // Past the form's wait, the alert is still open and the program with it.
  QTimer::singleShot(frm_systrayOnce::kWaitBeforeEnd + 1000ms, [] {
    const auto alerts = shownAlerts();
    alertSeen->alertAfterTheWait = alerts.size() == 1;
    for (auto* alert : alerts) QTest::mouseClick(alert, Qt::LeftButton);
  });
}

TEST(OneShotStart, WaitsWhileAnAlertOfItsConversionIsOpen) {
  qAddPreRoutine(whenTheAlertApplicationIsBuilt);
  const ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
  const ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
  const ScopedEnv display("DISPLAY", ":quillmark-test");
  services::TestContext context;
  const std::string file = context.folder() + "/run.qnd";
  std::ofstream(file) << "recording";
  const engine::ConvertMain convert = [&](const std::string&, const std::string&, const std::string&, bool) {
    // Logging an error during the conversion is what raises the alert this test waits on.
    services::sub_errorlog(*context, "fkt_convertmain of Modul mod_convert_main", "");
    // Failed maps to kExitConversionFailed once the alert is closed.
    return engine::ConvertOutcome::Failed;
  };
  AlertSeen seen;
  alertSeen = &seen;
  StartupRequest request;
  int argc = 1;
  char name[10] = "Quillmark";
  char* argv[2] = {name, nullptr};
  int status = -1;
  {
    QtStartupWindows windows(argc, argv, *context, request, convert);
    status = Main(*context, request, {"/SOURCE:" + file, "/TARGET:run"}, windows);
  }
  alertSeen = nullptr;

  EXPECT_TRUE(seen.alertAfterTheWait) << "the program ended under the open alert";
  EXPECT_EQ(kExitConversionFailed, status) << "once the alert is closed, with the conversion's status";
}

// Counts every main window, shown or hidden, so a second one built beside the first would show up.
std::vector<pages::frm_mdi_main*> mainWindows() {
  std::vector<pages::frm_mdi_main*> windows;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = dynamic_cast<pages::frm_mdi_main*>(widget)) windows.push_back(window);
  }
  return windows;
}

// The first visible main window, or null while none is shown.
pages::frm_mdi_main* shownMainWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* window = dynamic_cast<pages::frm_mdi_main*>(widget);
    if (window && window->isVisible()) return window;
  }
  return nullptr;
}

// What the user saw and did at a start that opens the main window.
struct MainWindowSeen {
  // Runs at the first turn of the program's loop, with whatever steps the test needs.
  std::function<void()> atStart;  // on the program's loop, once it runs
  std::promise<void>* releaseConversion = nullptr;
  bool windowBeforeTheFileWasDone = false;
  bool windowAfterTheFile = false;
  bool stillRunningAfterAWhile = false;
  // The screen resolution Main set, kept while the window is up.
  services::ScreenResolution screen{0, 0};
};
MainWindowSeen* mainWindowSeen = nullptr;

void whenTheMainWindowApplicationIsBuilt() {
  if (!mainWindowSeen) return;
  // Deferred with a zero timer, so atStart runs on the program's loop and not while the
  // application is still being built.
  QTimer::singleShot(0, [] {
    if (mainWindowSeen->atStart) mainWindowSeen->atStart();
  });
}

// Runs the events until `done` holds (for long at most: a loaded machine can be slow).
void waitFor(const std::function<bool()>& done) { static_cast<void>(QTest::qWaitFor(done, testsupport::kPatienceMs)); }

TEST(MainWindowStart, OptionsDuringAHeldConversionOpenTheWindowAfterTheFileAndExitProgramEndsWithItsStatus) {
  qAddPreRoutine(whenTheMainWindowApplicationIsBuilt);
  const ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
  const ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
  const ScopedEnv display("DISPLAY", ":quillmark-test");
  services::TestContext context;
  const std::string file = context.folder() + "/run.qnd";
  std::ofstream(file) << "recording";
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  const engine::ConvertMain convert = [&](const std::string&, const std::string&, const std::string&, bool) {
    // Blocks until the test sets the promise, holding the file in conversion.
    released.wait();
    return engine::ConvertOutcome::SkippedAsListed;
  };
  MainWindowSeen seen;
  seen.atStart = [&seen, &release] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      // The user asks for the options while the conversion is still held.
      if (auto* form = dynamic_cast<frm_systrayOnce*>(widget)) form->mnu_systray_option_Click();
    }
    // Gives a window that would show too early 200 ms to appear.
    QTest::qWait(200);
    seen.windowBeforeTheFileWasDone = shownMainWindow() != nullptr;
    // Once released, the conversion ends and the window must appear after it.
    release.set_value();
    waitFor([] { return shownMainWindow() != nullptr; });
    seen.windowAfterTheFile = shownMainWindow() != nullptr;
    // Past the form's wait by half a second: the window, not the form, now keeps the program
    // alive.
    QTest::qWait(frm_systrayOnce::kWaitBeforeEnd.count() + 500);
    seen.stillRunningAfterAWhile = shownMainWindow() != nullptr;
    if (pages::frm_mdi_main* window = shownMainWindow()) window->ExitProgram();
  };
  mainWindowSeen = &seen;
  StartupRequest request;
  int argc = 1;
  char name[10] = "Quillmark";
  char* argv[2] = {name, nullptr};
  int status = -1;
  {
    QtStartupWindows windows(argc, argv, *context, request, convert);
    status = Main(*context, request, {"/SOURCE:" + file, "/TARGET:run", "/NOSPLASH"}, windows);
  }
  mainWindowSeen = nullptr;

  EXPECT_FALSE(seen.windowBeforeTheFileWasDone);
  EXPECT_TRUE(seen.windowAfterTheFile);
  EXPECT_TRUE(seen.stillRunningAfterAWhile) << "the window outlives the form's wait";
  EXPECT_EQ(kExitAlreadyConverted, status) << "the program ends with the conversion's status";
}

TEST(MainWindowStart, WithoutAFileTheWindowRunsUntilExitProgram) {
  qAddPreRoutine(whenTheMainWindowApplicationIsBuilt);
  const ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
  const ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
  const ScopedEnv display("DISPLAY", ":quillmark-test");
  services::TestContext context;
  // Zeroed, so a positive resolution afterwards proves Main filled it in.
  context->screen = {0, 0};
  MainWindowSeen seen;
  std::string told;
  // The window shows once its load is done; the user acts on it then.
  QTimer* poll = nullptr;
  const auto act = [&] {
    if (!shownMainWindow()) return;
    // Stopped first, so the nested loop of the message box below does not run act again.
    poll->stop();
    seen.windowAfterTheFile = true;
    seen.screen = context->screen;
    QTimer answer;
    // The notifier blocks in the box's own loop; this timer fires inside it and accepts the active
    // box.
    QObject::connect(&answer, &QTimer::timeout, [] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
    });
    answer.start(50);
    context->notifier("Incorrect Format");
    answer.stop();
    told = "answered";
    shownMainWindow()->ExitProgram();
  };
  seen.atStart = [&] {
    poll = new QTimer(QCoreApplication::instance());
    QObject::connect(poll, &QTimer::timeout, act);
    poll->start(50);
  };
  mainWindowSeen = &seen;
  StartupRequest request;
  int argc = 1;
  char name[10] = "Quillmark";
  char* argv[2] = {name, nullptr};
  int status = -1;
  {
    QtStartupWindows windows(argc, argv, *context, request, {});
    status = Main(*context, request, {"/NOSPLASH"}, windows);
  }
  mainWindowSeen = nullptr;

  EXPECT_TRUE(seen.windowAfterTheFile);
  EXPECT_EQ(kExitMainWindowClosed, status);
  EXPECT_GT(seen.screen.dotsPerInchX, 0) << "the screen's resolution comes from the primary screen";
  EXPECT_GT(seen.screen.dotsPerInchY, 0);
  EXPECT_EQ("answered", told) << "the notifier is a message box while the window runs";
}

TEST(MainWindowStart, WithoutAScreenNothingOpensAndTheStartEndsWithFive) {
  const ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
  const ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
  const ScopedEnv display("DISPLAY", std::nullopt);
  services::TestContext context;
  StartupRequest request;
  int argc = 1;
  char name[10] = "Quillmark";
  char* argv[2] = {name, nullptr};
  // Without a display, Main must end without building an application or window.
  QtStartupWindows windows(argc, argv, *context, request, {});
  // Standard error is captured around Main alone, where the message about the main window must
  // appear.
  testing::internal::CaptureStderr();
  const int status = Main(*context, request, {}, windows);
  const std::string error = testing::internal::GetCapturedStderr();
  EXPECT_EQ(kExitWindowUnavailable, status);
  EXPECT_NE(std::string::npos, error.find("main window")) << error;
  EXPECT_EQ(nullptr, QCoreApplication::instance());
}

// Only a tray whose timer runs counts as active; an idle one is ignored.
frm_systray* activeTray() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* tray = dynamic_cast<frm_systray*>(widget);
    if (tray && tray->timerPeriod()) return tray;
  }
  return nullptr;
}

// The stand-in's button: the offscreen screen has no notification area.
void clickOnTheTray(frm_systray& tray, const char* button) {
  // A failed ASSERT returns from this helper only; the caller sees it through HasFatalFailure.
  ASSERT_TRUE(tray.standIn().isVisible());
  auto* control = tray.standIn().findChild<QPushButton*>(button);
  ASSERT_NE(nullptr, control);
  QTest::mouseClick(control, Qt::LeftButton);
}

// The run page's start of automatic operation and the way back, from a
// main window the user opened and from one that the scheduler opened.
TEST(AutomaticOperationFromTheMainWindow, LeavingItShowsTheSameWindowWithItsEditsAfterTheRunningFile) {
  qAddPreRoutine(whenTheMainWindowApplicationIsBuilt);
  namespace fs = std::filesystem;
  // autostart 0 starts into the main window, autostart 1 into the scheduler; the walk is the same
  // from there.
  for (const bool startedIntoTheScheduler : {false, true}) {
    SCOPED_TRACE(startedIntoTheScheduler ? "started into the scheduler" : "started into the main window");
    const ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
    const ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    const ScopedEnv display("DISPLAY", ":quillmark-test");
    services::TestContext context;
    context->screen = {0, 0};
    const fs::path source = fs::path(context.folder()) / "in";
    fs::create_directories(source);
    std::ofstream(fs::path(context.folder()) / "Quillmark.ini")
        << "[start]\nautostart=" << (startedIntoTheScheduler ? 1 : 0) << "\nsheduler=7\nminute=1\nfiletyp=1\n"
        << "[file]\nsourcepath=" << source.string() << "\n";
    const fs::path file = source / "a.qnd";
    std::ofstream(file) << "QN";
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::minutes(1));

    // `started` tells the test the file is inside the conversion; `release` lets the conversion
    // finish.
    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    const engine::ConvertMain convert = [&](const std::string&, const std::string&, const std::string&, bool) {
      started.set_value();
      released.wait();
      return engine::ConvertOutcome::Converted;
    };
    QtStartupWindows* windows = nullptr;
    struct {
      pages::frm_mdi_main* window = nullptr;
      bool hiddenDuringTheTray = false;
      bool trayAfterTheStart = false;
      // Starts true, so a walk that stops before the check fails the EXPECT_FALSE below.
      bool windowBeforeTheFileWasDone = true;
      pages::frm_mdi_main* windowAfterwards = nullptr;
      std::size_t windowsAfterwards = 0;
      QString editAfterwards;
      bool backAfterAFailedStart = false;
    } walk;
    bool ended = false;
    const auto walkThrough = [&] {
      // Started into the scheduler, the main window first comes from the tray's option button.
      if (startedIntoTheScheduler) clickOnTheTray(*activeTray(), "cmd_standin_option");
      waitFor([] { return shownMainWindow() != nullptr; });
      walk.window = shownMainWindow();
      ASSERT_NE(nullptr, walk.window);
      // The settings page opens and its target path is edited without saving; the edit must
      // survive the round trip.
      walk.window->ShowForm("frm_mdic_settings fra_properties");
      auto* edit = walk.window->findChild<QLineEdit*>("txt_targetpath");
      ASSERT_NE(nullptr, edit);
      edit->setText("/data/edited");

      // The window hides and a running tray takes its place.
      windows->startAutomaticOperation();
      walk.hiddenDuringTheTray = !walk.window->isVisible();
      frm_systray* tray = activeTray();
      walk.trayAfterTheStart = tray != nullptr;
      ASSERT_NE(nullptr, tray);
      // Calls the tick directly rather than waiting for the tray's timer.
      tray->sub_timeraction();  // a due tick: its file is held in the conversion
      // Asking for the options only once the file is held in the conversion.
      started.get_future().wait();
      clickOnTheTray(*tray, "cmd_standin_option");
      QTest::qWait(200);
      // The window must stay hidden while the file is still being converted.
      walk.windowBeforeTheFileWasDone = walk.window->isVisible();
      release.set_value();
      waitFor([] { return shownMainWindow() != nullptr; });
      walk.windowAfterwards = shownMainWindow();
      walk.windowsAfterwards = mainWindows().size();
      walk.editAfterwards = edit->text();

      // The source folder went before the next start: reported, and the window stays.
      fs::rename(source, source.string() + ".away");
      windows->startAutomaticOperation();
      walk.backAfterAFailedStart = walk.window->isVisible() && activeTray() == nullptr;
      // The alert is closed and the folder renamed back before the last start.
      for (auto* alert : shownAlerts()) QTest::mouseClick(alert, Qt::LeftButton);
      fs::rename(source.string() + ".away", source);

      windows->startAutomaticOperation();
      ASSERT_NE(nullptr, activeTray());
      // The exit button ends the program, which must then return 0.
      clickOnTheTray(*activeTray(), "cmd_standin_exit");
      // False when an ASSERT above returned from the walk early; the loop is then ended with
      // kEndedByTheTest.
      ended = !::testing::Test::HasFatalFailure();
    };
    // The user acts once the first window is up and the program's loop runs
    // (the loads pump events before it does, and an end asked for then is lost).
    QTimer* poll = nullptr;
    MainWindowSeen seen;
    seen.atStart = [&] {
      if (poll) return;  // the routine is registered once per test that uses it
      poll = new QTimer(QCoreApplication::instance());
      QObject::connect(poll, &QTimer::timeout, [&] {
        if (QThread::currentThread()->loopLevel() == 0) return;
        // The walk waits for what the start should show first: a running tray or a shown main
        // window.
        if (!(startedIntoTheScheduler ? activeTray() != nullptr : shownMainWindow() != nullptr)) return;
        poll->stop();
        walkThrough();
        if (!ended) QCoreApplication::exit(kEndedByTheTest);
      });
      poll->start(50);
    };
    mainWindowSeen = &seen;
    StartupRequest request;
    int argc = 1;
    char name[10] = "Quillmark";
    char* argv[2] = {name, nullptr};
    int status = -1;
    {
      QtStartupWindows running(argc, argv, *context, request, convert);
      // Valid only inside this block; the walk runs inside Main, while `running` still exists.
      windows = &running;
      status = Main(*context, request, {"/NOSPLASH"}, running);
    }
    mainWindowSeen = nullptr;

    EXPECT_TRUE(walk.hiddenDuringTheTray);
    EXPECT_TRUE(walk.trayAfterTheStart);
    EXPECT_FALSE(walk.windowBeforeTheFileWasDone) << "never beside the running file";
    EXPECT_EQ(walk.window, walk.windowAfterwards) << "the same window, not a new one";
    EXPECT_EQ(1u, walk.windowsAfterwards);
    EXPECT_EQ("/data/edited", walk.editAfterwards.toStdString());
    // The unsaved edit is still pending, and the settings stay locked.
    EXPECT_TRUE(context->runtime.settingsdirty) << "the edit still waits to be saved or dropped";
    EXPECT_FALSE(context->options.settingsunlocked);
    EXPECT_TRUE(walk.backAfterAFailedStart);
    // The German message that the failed start logged for the missing source folder.
    EXPECT_NE(std::string::npos, context.errorLog().find("Quellordner ist nicht vorhanden.")) << context.errorLog();
    EXPECT_EQ(0, status) << "\"Beenden\" ends the program";
  }
}

}  // namespace
}  // namespace qm::startup
