// The service section of the program settings page on the fake service
// control: the buttons follow the service's state, a start or stop is shown
// a second later, a failure in the status bar; the time-out box.
#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <fstream>
#include <sstream>

#include "app/pages/main_window/frm_mdi_main.h"
#include "app/pages/program_settings/frm_mdic_prgsettings.h"
#include "app/pages/tests/page_test_services.h"
#include "app/services/ini_registry/cls_ini.h"
#include "platform/service_control/service_control.h"

namespace qm::pages {
namespace {

namespace state = platform::service_state;

// Tests the program settings page's service section against the fake service control held in the
// test context. ServicePage sets the fake's installed flag and state, registers its main window so
// failures can reach the status bar, and then loads the page, so the first button refresh already
// sees that state. Its helpers read the option file, format both buttons' captions and enabled
// states, and send a focus-out to the time-out box. The tests click buttons or call handlers, then
// compare the button text, the fake's call log and the option file.
struct ServicePage {
  // The members are built before this body runs, so the fake's state is set here, before load()
  // reads it.
  explicit ServicePage(bool installed = false, int serviceState = state::kUnknown) {
    service().installed = installed;
    service().state = serviceState;
    test.services.mainWindow = &window;
    page.load();
  }
  platform::FakeServiceControl& service() { return test.context.serviceControl(); }
  std::string optionFile() {
    std::ifstream in(test.context->startup.optionfilepath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string option(const char* section, const char* key) {
    return services::clsINI(test.context->program).GetKeyValue(section, key, test.context->startup.optionfilepath);
  }
  // Captions and enabled states of both buttons.
  std::string buttons() const {
    const auto show = [](const QPushButton* b) {
      return b->text().toStdString() + (b->isEnabled() ? " (on)" : " (off)");
    };
    return show(page.cmd_serviceInstall) + " / " + show(page.cmd_serviceStart);
  }
  void leaveTimeout() {
    // The event is sent directly, so no real focus change is needed for the page to write the box.
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(page.txt_timeoutcountsec, &out);
  }

  // Declared first because window and page are built from its services.
  PageTestServices test;
  frm_mdi_main window{test.services, {}};
  frm_mdic_prgsettings page{test.services};
};

// Rows map the service's state to both buttons. An installed service that is in no settled state
// disables both buttons. In this table, RefreshServiceButtons returns true exactly in the
// installed cases.
TEST(ServiceButtons, CaptionsAndEnabledStatesFollowTheService) {
  struct Case {
    const char* name;
    bool installed;
    int state;
    bool result;
    const char* buttons;
  };
  const Case cases[] = {
      {"not installed", false, state::kUnknown, false, "Install Service (on) / Start (off)"},
      {"stopped", true, state::kStopped, true, "Uninstall Service (on) / Start Service (on)"},
      {"running", true, state::kRunning, true, "Uninstall Service (off) / Stop Service (on)"},
      {"start pending", true, state::kStartPending, true, "Uninstall Service (off) / Start (off)"},
      {"stop pending", true, state::kStopPending, true, "Uninstall Service (off) / Start (off)"},
      {"no state read", true, state::kUnknown, true, "Uninstall Service (off) / Start (off)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServicePage s(c.installed, c.state);
    EXPECT_EQ(c.buttons, s.buttons()) << "after the load";
    EXPECT_EQ(c.result, s.page.RefreshServiceButtons());
    EXPECT_EQ(c.installed, s.test.services.serviceInstalled());
  }
}

// Install refreshes the buttons at once. Start and stop disable both buttons until a refresh a
// second later, which QTRY waits for for up to 3000 ms. The status and queryConfig calls are
// filtered out of the log, so only the four changes remain, in order.
TEST(ServiceButtons, InstallStartStopAndRemoveWalkTheServiceWithoutBlocking) {
  ServicePage s;
  s.page.cmd_serviceInstall->click();
  EXPECT_TRUE(s.service().installed);
  EXPECT_EQ("Uninstall Service (on) / Start Service (on)", s.buttons()) << "refreshed at once";

  s.page.cmd_serviceStart->click();
  EXPECT_EQ(state::kRunning, s.service().state);
  EXPECT_EQ("Uninstall Service (off) / Start Service (off)", s.buttons()) << "both wait for the refresh";
  QTRY_COMPARE_WITH_TIMEOUT(s.page.cmd_serviceStart->text(), QString("Stop Service"), 3000);
  EXPECT_EQ("Uninstall Service (off) / Stop Service (on)", s.buttons());

  s.page.cmd_serviceStart->click();
  EXPECT_EQ(state::kStopped, s.service().state);
  QTRY_COMPARE_WITH_TIMEOUT(s.page.cmd_serviceStart->text(), QString("Start Service"), 3000);
  EXPECT_EQ("Uninstall Service (on) / Start Service (on)", s.buttons());

  s.page.cmd_serviceInstall->click();
  EXPECT_FALSE(s.service().installed);
  EXPECT_EQ("Install Service (on) / Start Service (off)", s.buttons());
  std::vector<std::string> changes;
  for (const std::string& call : s.service().calls) {
    if (call != "queryConfig" && call != "status") changes.push_back(call);
  }
  EXPECT_EQ(std::vector<std::string>({"install", "start", "stop", "remove"}), changes);
  EXPECT_EQ("V", s.window.lbl_statusbarMain->text().left(1).toStdString()) << "no failure shown";
}

// The state changes after the load, so the buttons still look usable. Each handler refreshes
// first, finds the start pending and does nothing, leaving only queries in the call log.
TEST(ServiceButtons, APressedButtonThatTheRefreshDisablesDoesNothing) {
  ServicePage s(true, state::kStopped);
  s.service().state = state::kStartPending;  // started elsewhere meanwhile
  s.page.cmd_serviceStart_Click();
  s.page.cmd_serviceInstall_Click();
  for (const std::string& call : s.service().calls) EXPECT_TRUE(call == "queryConfig" || call == "status") << call;
  EXPECT_EQ("Uninstall Service (off) / Start Service (off)", s.buttons());
}

// The refused install shows the operation and the refusal's number in the status bar, and the
// refresh leaves the buttons as they were for an uninstalled service.
TEST(ServiceButtons, AFailingOperationShowsInTheStatusBarWithItsNumber) {
  ServicePage s;
  s.service().refusal = platform::service_result::kAccessDenied;
  s.page.cmd_serviceInstall->click();
  EXPECT_FALSE(s.service().installed);
  EXPECT_EQ("Service install: error 5", s.window.lbl_statusbarMain->text().toStdString());
  EXPECT_EQ("Install Service (on) / Start (off)", s.buttons()) << "as the refresh finds them";
}

// The first block shows a stored value loading. Then, with no key, the box is empty, and leaving
// it writes the key even when it is empty and unchanged, and raises savetogglesvc. Typed keys keep
// only digits, so "3a0 5" gives "305".
TEST(ServiceButtons, TimeoutBoxTakesDigitsAndIsWrittenWheneverItIsLeft) {
  {
    PageTestServices test;
    services::clsINI(test.context->program)
        .CreateKeyValue("service", "timeoutcountsec", "120", test.context->startup.optionfilepath);
    frm_mdic_prgsettings page(test.services);
    page.load();
    EXPECT_EQ("120", page.txt_timeoutcountsec->text().toStdString());
  }
  ServicePage s;
  EXPECT_EQ("", s.page.txt_timeoutcountsec->text().toStdString()) << "no key: the design text goes too";

  s.leaveTimeout();
  EXPECT_NE(std::string::npos, s.optionFile().find("timeoutcountsec=")) << "empty and unchanged, still written";
  EXPECT_EQ("1", s.option("file", "savetogglesvc"));

  QTest::keyClicks(s.page.txt_timeoutcountsec, "3a0 5");
  EXPECT_EQ("305", s.page.txt_timeoutcountsec->text().toStdString());
  s.leaveTimeout();
  EXPECT_EQ("305", s.option("service", "timeoutcountsec"));
}

}  // namespace
}  // namespace qm::pages
