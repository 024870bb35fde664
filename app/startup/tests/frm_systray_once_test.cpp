// The one-shot form: its menu, the end of the program after the conversion
// and its wait, and "Beenden" while a file is still converting.
#include "app/startup/frm_systray_once.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <vector>

#include "testsupport/eventually.h"

namespace qm::startup {
namespace {

using namespace std::chrono_literals;

constexpr auto kLongWait = std::chrono::hours(1);

// A conversion that runs until the test lets it finish.
struct HeldConversion {
  std::promise<void> release;
  // A shared future, so the conversion can wait on it wherever the form runs it; the test sets the
  // promise at most once, because a second set_value would throw.
  std::shared_future<void> released = release.get_future().share();
  // Atomic because the conversion writes it while the test thread reads it, and the test reads it
  // only after the release.
  std::atomic<bool> finished = false;

  // The lambda captures this, so the HeldConversion must outlive every call the form makes; it
  // blocks until release and then returns the status it was given, e.g. function(1) ends the
  // program with status 1.
  std::function<int()> function(int status) {
    return [this, status] {
      released.wait();
      finished = true;
      return status;
    };
  }
};

// Pumps the Qt event loop in slices of at most 10 ms until the time is up, so the form's queued
// signals and timers can run while a test checks that something does not happen.
void processEventsFor(std::chrono::milliseconds time) {
  const auto end = std::chrono::steady_clock::now() + time;
  while (std::chrono::steady_clock::now() < end) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(frm_systrayOnce, MenuOffersOptionsAndExitSeparatedByALine) {
  // The conversion returns 0 at once and no main-window callback is given; the menu is read
  // straight after construction, without load(), and the form stays hidden.
  frm_systrayOnce form([] { return 0; }, {});
  const auto actions = form.mnu_systray().actions();
  ASSERT_EQ(3, actions.size());
  EXPECT_EQ("Optionen", actions[0]->text());
  EXPECT_TRUE(actions[1]->isSeparator());
  EXPECT_EQ("Beenden", actions[2]->text());
  EXPECT_FALSE(form.isVisible());
}

TEST(frm_systrayOnce, EndsWithTheConversionsStatusOnlyAfterTheWait) {
  // With an hour's wait, programEnds must not come within 200 ms, even though the conversion
  // returns 3 at once.
  frm_systrayOnce waiting([] { return 3; }, {}, kLongWait);
  QSignalSpy waitingEnd(&waiting, &frm_systrayOnce::programEnds);
  waiting.load();
  processEventsFor(200ms);
  EXPECT_EQ(0, waitingEnd.count()) << "the conversion is done, the wait is not";

  // With no wait, programEnds carries the conversion's status as its first argument: 3 here.
  frm_systrayOnce form([] { return 3; }, {}, 0ms);
  QSignalSpy end(&form, &frm_systrayOnce::programEnds);
  form.load();
  ASSERT_TRUE(end.wait(testsupport::kPatienceMs));
  EXPECT_EQ(3, end.at(0).at(0).toInt());
}

// The wait is an hour, so programEnds arriving within kPatienceMs after the release shows that
// "Beenden" skips the wait; it still waits for the held conversion and ends with its status 1.
TEST(frm_systrayOnce, ExitDuringAConversionEndsOnlyOnceTheFileIsFinished) {
  HeldConversion conversion;
  frm_systrayOnce form(conversion.function(1), {}, kLongWait);
  QSignalSpy end(&form, &frm_systrayOnce::programEnds);
  form.load();

  form.mnu_systray_exit_Click();
  processEventsFor(100ms);
  EXPECT_EQ(0, end.count()) << "the running file is not cut off";

  conversion.release.set_value();
  ASSERT_TRUE(end.wait(testsupport::kPatienceMs)) << "and no wait after it";
  EXPECT_TRUE(conversion.finished);
  EXPECT_EQ(1, end.at(0).at(0).toInt());
}

// A click on "Optionen" while the file is held opens nothing; after the release exactly one window
// opens, with the conversion's status 3, and the form itself never emits programEnds.
TEST(frm_systrayOnce, OptionsOpenTheMainWindowAndTheConversionGoesOn) {
  HeldConversion conversion;
  std::vector<int> mainWindows;  // the status each opened window is to end with
  frm_systrayOnce form(conversion.function(3), [&](int status) { mainWindows.push_back(status); }, 0ms);
  QSignalSpy end(&form, &frm_systrayOnce::programEnds);
  form.load();

  form.mnu_systray_option_Click();
  processEventsFor(100ms);
  EXPECT_TRUE(mainWindows.empty()) << "never beside the running file";
  EXPECT_FALSE(form.isVisible());
  form.mnu_systray_option_Click();  // a second double-click opens no second window

  conversion.release.set_value();
  // The result is discarded; a timeout shows up in the EXPECT_EQ on the next line.
  static_cast<void>(QTest::qWaitFor([&] { return !mainWindows.empty(); }, testsupport::kPatienceMs));
  EXPECT_EQ(std::vector<int>{3}, mainWindows) << "once the file is finished, with its status";
  processEventsFor(200ms);
  EXPECT_EQ(0, end.count()) << "the main window ends the program, not the form";
}

TEST(frm_systrayOnce, OptionsAskForThePasswordAfterTheFileAndARefusalEndsAsUsual) {
  HeldConversion conversion;
  std::atomic<int> asked = 0;
  std::vector<int> mainWindows;
  // The fourth argument asks for the password; it is only called once the conversion has finished,
  // and it refuses by returning false.
  frm_systrayOnce form(
      conversion.function(2), [&](int status) { mainWindows.push_back(status); }, 0ms,
      [&] {
        EXPECT_TRUE(conversion.finished) << "never beside the running file";
        ++asked;
        return false;
      });
  QSignalSpy end(&form, &frm_systrayOnce::programEnds);
  form.load();

  form.mnu_systray_option_Click();
  processEventsFor(100ms);
  EXPECT_EQ(0, asked);

  conversion.release.set_value();
  ASSERT_TRUE(end.wait(testsupport::kPatienceMs));
  // Asked exactly once: the click during the conversion was kept until the file was finished, and
  // the refusal ends with the conversion's status 2.
  EXPECT_EQ(1, asked);
  EXPECT_TRUE(mainWindows.empty());
  EXPECT_EQ(2, end.at(0).at(0).toInt());
}

TEST(frm_systrayOnce, ARefusalDuringTheWaitLetsTheWaitEndTheProgram) {
  std::atomic<bool> converted = false;
  bool accept = false;
  std::vector<int> mainWindows;
  frm_systrayOnce form(
      [&] {
        converted = true;
        return 0;
      },
      [&](int status) { mainWindows.push_back(status); }, 500ms, [&] { return accept; });
  QSignalSpy end(&form, &frm_systrayOnce::programEnds);
  form.load();
  static_cast<void>(QTest::qWaitFor([&] { return converted.load(); }, testsupport::kPatienceMs));
  // Gives the form time to see the end of the conversion, so the click falls within the wait.
  processEventsFor(50ms);

  form.mnu_systray_option_Click();
  EXPECT_TRUE(mainWindows.empty());
  // The refused click neither opens a window nor ends the program; the 500 ms wait still ends it,
  // and only once.
  ASSERT_TRUE(end.wait(testsupport::kPatienceMs)) << "the wait still ends the program";
  EXPECT_EQ(1, end.count());
}

TEST(frm_systrayOnce, OptionsDuringTheWaitOpenTheMainWindowAtOnce) {
  constexpr auto kWait = 2000ms;
  std::atomic<bool> converted = false;
  std::vector<int> mainWindows;
  frm_systrayOnce form(
      [&] {
        converted = true;
        return 1;
      },
      [&](int status) { mainWindows.push_back(status); }, kWait);
  QSignalSpy end(&form, &frm_systrayOnce::programEnds);
  form.load();
  static_cast<void>(QTest::qWaitFor([&] { return converted.load(); }, testsupport::kPatienceMs));
  processEventsFor(100ms);  // the form has seen the end of the conversion; its wait runs

  form.mnu_systray_option_Click();
  EXPECT_EQ(std::vector<int>{1}, mainWindows);
  // Runs past the whole wait to show that the wait was cancelled when the main window opened.
  processEventsFor(kWait + 300ms);
  EXPECT_EQ(0, end.count()) << "the wait no longer ends the program";
}

}  // namespace
}  // namespace qm::startup
