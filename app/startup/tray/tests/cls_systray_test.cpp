// The tray icon's tooltip, its double-click action and its actions as signals.
#include "app/startup/tray/cls_systray.h"

#include <gtest/gtest.h>

#include <QPixmap>
#include <QWidget>
#include <map>
#include <string>

namespace qm::startup {
namespace {

// The signals raised, in order, by name.
struct SignalLog {
  // Connects all nine signals, including those the class never raises, so an unexpected signal
  // shows up in the log; the lambdas hold this, so a log must stay in place while its tray can
  // emit.
  explicit SignalLog(cls_SysTray& tray) {
    const std::map<std::string, void (cls_SysTray::*)()> all = {
        {"LButtonDblClk", &cls_SysTray::LButtonDblClk}, {"LButtonDown", &cls_SysTray::LButtonDown},
        {"LButtonUp", &cls_SysTray::LButtonUp},         {"RButtonDblClk", &cls_SysTray::RButtonDblClk},
        {"RButtonDown", &cls_SysTray::RButtonDown},     {"RButtonUp", &cls_SysTray::RButtonUp},
        {"MButtonDblClk", &cls_SysTray::MButtonDblClk}, {"MButtonDown", &cls_SysTray::MButtonDown},
        {"MButtonUp", &cls_SysTray::MButtonUp}};
    for (const auto& [name, signal] : all) {
      QObject::connect(&tray, signal, [this, name] { raised.push_back(name); });
    }
  }
  std::vector<std::string> raised;
};

TEST(cls_SysTray, ActionsOnTheIconBecomeTheirSignals) {
  const struct {
    QSystemTrayIcon::ActivationReason reason;
    std::vector<std::string> expected;
  } cases[] = {
      {QSystemTrayIcon::Trigger, {"LButtonUp"}},
      {QSystemTrayIcon::DoubleClick, {"LButtonDblClk"}},
      {QSystemTrayIcon::Context, {"RButtonUp"}},
      {QSystemTrayIcon::MiddleClick, {"MButtonUp"}},
      {QSystemTrayIcon::Unknown, {}},
  };
  // Each case gets a fresh tray and log, so one reason's signals cannot leak into the next
  // expectation; Unknown falls to the default branch and must log nothing.
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.reason));
    cls_SysTray tray;
    SignalLog log(tray);
    // Emits the wrapped icon's own signal in place of a real click; the constructor's connection
    // carries it to activated().
    emit tray.trayIcon().activated(c.reason);
    EXPECT_EQ(c.expected, log.raised);
  }
}

TEST(cls_SysTray, DoubleClickBringsTheWindowBackAndTakesTheIconAwayFirst) {
  QWidget window;
  cls_SysTray tray;
  EXPECT_TRUE(tray.DefaultDblClk());
  tray.setSourceWindow(&window);
  QPixmap picture(16, 16);
  picture.fill(Qt::darkBlue);
  tray.setIcon(QIcon(picture));
  tray.MinToSysTray();
  EXPECT_FALSE(window.isVisible());
  // ASSERT rather than EXPECT: the double-click below only means something with the icon shown.
  ASSERT_TRUE(tray.inSysTray());

  bool shownBeforeSignal = false;
  // Samples the state inside the slot: the default action must already have restored the window
  // and hidden the icon when LButtonDblClk is emitted.
  QObject::connect(&tray, &cls_SysTray::LButtonDblClk,
                   [&] { shownBeforeSignal = window.isVisible() && !tray.inSysTray(); });
  emit tray.trayIcon().activated(QSystemTrayIcon::DoubleClick);
  EXPECT_TRUE(shownBeforeSignal);

  // Without the default action the window stays hidden; the signal still comes.
  window.hide();
  tray.setDefaultDblClk(false);
  // A fresh log, since the earlier connection still fires here and only rewrites its flag.
  SignalLog log(tray);
  emit tray.trayIcon().activated(QSystemTrayIcon::DoubleClick);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(std::vector<std::string>{"LButtonDblClk"}, log.raised);
}

// A handler that opens a menu or a dialog lets further actions in; they are dropped.
TEST(cls_SysTray, ActionsWhileASignalIsHandledAreDropped) {
  cls_SysTray tray;
  SignalLog log(tray);
  // The slot re-enters activated() while busy_ is set, as a menu's own event loop could, so that
  // Trigger is dropped; the Trigger emitted after the slot returns passes, giving exactly
  // RButtonUp then LButtonUp.
  QObject::connect(&tray, &cls_SysTray::RButtonUp,
                   [&] { emit tray.trayIcon().activated(QSystemTrayIcon::Trigger); });
  emit tray.trayIcon().activated(QSystemTrayIcon::Context);
  emit tray.trayIcon().activated(QSystemTrayIcon::Trigger);
  EXPECT_EQ((std::vector<std::string>{"RButtonUp", "LButtonUp"}), log.raised);
}

TEST(cls_SysTray, TooltipShowsItsFirst63CharactersAndKeepsAll) {
  QWidget window;
  cls_SysTray tray;
  tray.setSourceWindow(&window);
  const QString text = QString(70, QChar(u'\u00e4'));
  tray.setToolTip(text);
  EXPECT_EQ(text, tray.ToolTip());
  EXPECT_EQ(text.left(63), tray.trayIcon().toolTip());
  // The window is not minimized yet, so its caption is left untouched.
  EXPECT_NE(text, window.windowTitle());

  window.showMinimized();
  tray.ChangeToolTip("C:/data/file.vds");
  EXPECT_EQ("C:/data/file.vds", window.windowTitle());
}

}  // namespace
}  // namespace qm::startup
