// The alert window under the offscreen platform, its timer driven tick by tick.
#include "app/services/alert/frm_alert_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "app/services/alert/alert_windows.h"
#include "app/services/reports/error_report.h"
#include "app/services/program/tests/test_context.h"

namespace qm::services {
namespace {

constexpr std::uint32_t kPink = 0xC8C8FF;  // RGB(255, 200, 200) as 0x00BBGGRR
constexpr int kDesignHeight = 133;         // 2000 twips

// y() + height() is one row past the work area's last row (QRect::bottom() would be one less). A
// window in slot 1 stands one window height above it.
int workAreaBottom() {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  return area.y() + area.height();
}

// findChild searches all descendants by object name; the expectation names any label that is not
// found.
QLabel& child(frmAlertWindow& window, const char* name) {
  auto* label = window.findChild<QLabel*>(name);
  EXPECT_NE(nullptr, label) << name;
  return *label;
}

// Lets the windows that closed delete themselves; true when this one did.
bool deleted(const QPointer<frmAlertWindow>& window) {
  // Without an event loop, the deleteLater of a closed window runs only when the DeferredDelete
  // events are sent here. Once the window is destroyed, the QPointer turns null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return window.isNull();
}

// The windows are kept in QPointers because each window deletes itself when it leaves.
class AlertWindowTest : public ::testing::Test {
 protected:
  ~AlertWindowTest() override {
    // A window that already deleted itself gives a null data(), and deleting null does nothing, so
    // each window is deleted at most once.
    for (const auto& window : windows_) delete window.data();
  }

  // A shown window whose timer the test drives.
  frmAlertWindow& show(std::int32_t seconds, bool fade = false, bool autoFit = false, bool square = true,
                       const std::string& message = "Message") {
    auto* window = new frmAlertWindow(slotStack);
    windows_.emplace_back(window);
    window->DisplayMessage(message, seconds, fade, autoFit, square, kPink, false);
    // DisplayMessage starts the 10 ms timer; stopping it makes Timer1_Timer the only source of
    // ticks, so each test decides exactly when the window moves.
    EXPECT_TRUE(window->Timer1().isActive());
    EXPECT_EQ(10, window->Timer1().interval());
    window->Timer1().stop();
    return *window;
  }

  // Where the window of a slot stands: n window heights above the bottom of
  // the work area, but never above the top of the screen.
  static int target(const frmAlertWindow& window, int slot) {
    // For example, with a work area ending at 1040 and a height of 133, slot 1 stands at 907. Slot
    // 8 would be at 1040 - 1064 = -24, which is clamped to 0.
    return std::max(workAreaBottom() - window.height() * slot, 0);
  }

  // Ticks while the sliding window moves up, each tick upwards, then the tick
  // of arrival when the last step went past the window's place.
  static void arrive(frmAlertWindow& window, int slot) {
    // The limit of 1000 ticks stops the loop should the window never reach its place.
    for (int tick = 0; tick < 1000 && window.y() > target(window, slot); ++tick) {
      const int before = window.y();
      window.Timer1_Timer();
      ASSERT_LT(window.y(), before);
    }
    // The loop ends once y() is at or above the target. Only when the last step went past it is
    // one more tick needed, which puts the window exactly at its place.
    if (window.y() != target(window, slot)) window.Timer1_Timer();
    ASSERT_EQ(target(window, slot), window.y());
  }

  static void tick(frmAlertWindow& window, int count) {
    for (int i = 0; i < count; ++i) window.Timer1_Timer();
  }

  AlertSlots slotStack;
  std::vector<QPointer<frmAlertWindow>> windows_;
};

// Slot n is bit n-1 of the mask, so three windows give 0b111. Closing the first window frees bit 0
// (0b110), and the next window takes that lowest free slot again.
TEST_F(AlertWindowTest, WindowsStackInSlotsAndAFreedSlotIsTakenAgain) {
  frmAlertWindow* windows[] = {&show(4), &show(4), &show(4)};
  for (int slot = 1; slot <= 3; ++slot) {
    SCOPED_TRACE(slot);
    frmAlertWindow& window = *windows[slot - 1];
    EXPECT_EQ(slot, window.slot());
    EXPECT_EQ(kDesignHeight, window.height());
    // Right edges are compared as right()+1, so the window ends flush with the work area's right
    // edge.
    EXPECT_EQ(QGuiApplication::primaryScreen()->availableGeometry().right() + 1, window.geometry().right() + 1);
    arrive(window, slot);
  }
  EXPECT_EQ(0b111, slotStack.mask());

  const QPointer<frmAlertWindow> first = windows[0];
  first->close();
  EXPECT_TRUE(deleted(first));
  EXPECT_EQ(0b110, slotStack.mask());
  EXPECT_EQ(1, show(4).slot());
}

// With all eight slots taken, a ninth window also gets slot 8 and the mask stays 0xFF; both
// windows end at the same geometry.
TEST_F(AlertWindowTest, NinthWindowTakesSlotEight) {
  for (int slot = 1; slot <= 8; ++slot) EXPECT_EQ(slot, show(4).slot());
  frmAlertWindow& ninth = show(4);
  EXPECT_EQ(8, ninth.slot());
  EXPECT_EQ(0xFF, slotStack.mask());
  arrive(ninth, 8);
  arrive(*windows_[7], 8);
  EXPECT_EQ(windows_[7]->geometry(), ninth.geometry());
}

// The window starts visible at the bottom of the work area, just below its place. After its 400
// ticks it drops the stay-on-top flag and moves down each tick until it hides, frees its slot and
// deletes itself.
TEST_F(AlertWindowTest, SlidesUpStaysItsDisplayTimeAndSlidesOutBeforeClosing) {
  const QPointer<frmAlertWindow> window = &show(4);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(workAreaBottom(), window->y());
  arrive(*window, 1);
  // 4 seconds are 400 ticks, the first one the tick of arrival.
  for (int tick = 1; tick <= 400; ++tick) {
    window->Timer1_Timer();
    ASSERT_EQ(target(*window, 1), window->y()) << "tick " << tick;
  }
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  window->Timer1_Timer();
  EXPECT_GT(window->y(), target(*window, 1));
  EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(window->isVisible());

  // Each tick before the window hides must move it further down.
  for (int tick = 0; tick < 1000 && window->isVisible(); ++tick) {
    const int before = window->y();
    window->Timer1_Timer();
    if (window->isVisible()) {
      ASSERT_GT(window->y(), before);
    }
  }
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(0, slotStack.mask());
  EXPECT_TRUE(deleted(window));
}

// Display time 0 waits for a click and -1 ignores clicks; neither shows the close image. 1000
// ticks (10 seconds) do not move either window. Clicks on the label and on the window body make
// only the first one leave.
TEST_F(AlertWindowTest, HeldWindowsLeaveOnClickOrOnlyOnCloseActivate) {
  frmAlertWindow& untilClicked = show(0);
  frmAlertWindow& unclickable = show(-1);
  EXPECT_FALSE(child(untilClicked, "Image1").isVisible());
  EXPECT_FALSE(child(unclickable, "Image1").isVisible());
  arrive(untilClicked, 1);
  arrive(unclickable, 2);
  tick(untilClicked, 1000);
  tick(unclickable, 1000);
  EXPECT_EQ(target(untilClicked, 1), untilClicked.y());
  EXPECT_EQ(target(unclickable, 2), unclickable.y());

  QTest::mouseClick(&child(untilClicked, "lblMessage"), Qt::LeftButton);
  QTest::mouseClick(&child(unclickable, "lblMessage"), Qt::LeftButton);
  QTest::mouseClick(&unclickable, Qt::LeftButton, {}, QPoint(60, 60));
  tick(untilClicked, 2);
  tick(unclickable, 2);
  EXPECT_GT(untilClicked.y(), target(untilClicked, 1));
  EXPECT_EQ(target(unclickable, 2), unclickable.y());

  // setCloseActivate(false) changes nothing, and true makes the window leave. The getter returns
  // false whatever was set.
  unclickable.setCloseActivate(false);
  tick(unclickable, 2);
  EXPECT_EQ(target(unclickable, 2), unclickable.y());
  unclickable.setCloseActivate(true);
  EXPECT_FALSE(unclickable.CloseActivate());
  tick(unclickable, 2);
  EXPECT_GT(unclickable.y(), target(unclickable, 2));
}

// A click on the 16-pixel close image at the top right hides the window at once, without sliding
// out, and frees its slot.
TEST_F(AlertWindowTest, CloseImageClosesAtOnce) {
  const QPointer<frmAlertWindow> window = &show(4);
  QLabel& closeImage = child(*window, "Image1");
  ASSERT_TRUE(closeImage.isVisible());
  EXPECT_EQ(QRect(248, 0, 16, 16), closeImage.geometry());
  QTest::mouseClick(&closeImage, Qt::LeftButton, {}, closeImage.rect().center());
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(0, slotStack.mask());
  EXPECT_TRUE(deleted(window));
}

// A fading window is placed at its slot at once and is never moved: only the opacity changes, and
// the window closes on the tick after the level goes past 100.
TEST_F(AlertWindowTest, FadesInShowsAndFadesOutWithoutMoving) {
  const QPointer<frmAlertWindow> window = &show(1, true);
  EXPECT_EQ(target(*window, 1), window->y());
  EXPECT_EQ(0.0, window->windowOpacity());
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  tick(*window, 50);  // fade level 100 down to 0 in steps of 2
  EXPECT_DOUBLE_EQ(1.0, window->windowOpacity());
  tick(*window, 100 + 51);  // one second shown, then level 0 up to 102
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(0.0, window->windowOpacity());
  EXPECT_EQ(target(*window, 1), window->y());
  window->Timer1_Timer();
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(deleted(window));
}

// The fitted window takes slot 1 and the second one slot 2. With a display time of 0 or more the
// text starts with a line break. PlainText shows "&" and "<b>" as written, and the window grows to
// 15 pixels below the label.
TEST_F(AlertWindowTest, MessageTextAndAutoFitOnlyInSlotOne) {
  std::string longText = "Error Description: R&D <b>not bold</b>";
  for (int word = 0; word < 60; ++word) longText += " word";
  frmAlertWindow& fitted = show(4, false, true, true, longText);
  frmAlertWindow& kept = show(-1, false, true, true, longText);
  const QLabel& label = child(fitted, "lblMessage");
  EXPECT_EQ(QString::fromStdString("\n" + longText), label.text());
  EXPECT_EQ(Qt::PlainText, label.textFormat());
  EXPECT_EQ(QRect(5, 10, fitted.width() - 10, label.height()), label.geometry());
  EXPECT_EQ(label.y() + label.height() + 15, fitted.height());
  EXPECT_GT(fitted.height(), kDesignHeight);

  const QLabel& unchanged = child(kept, "lblMessage");
  EXPECT_EQ(QString::fromStdString(longText), unchanged.text());
  EXPECT_EQ(5, unchanged.y());
  EXPECT_EQ(kDesignHeight, kept.height());
}

TEST_F(AlertWindowTest, PaintsTheGradientAndTheFrameInTheColourGiven) {
  frmAlertWindow& square = show(4);
  const QImage image = square.grab().toImage();
  const int w = image.width();
  const int h = image.height();
  const QColor buttonFace = square.palette().color(QPalette::Button);
  // The outer frame uses the palette's button colour. Inside it, the gradient starts at the given
  // colour next to the top-left corner, comes close to it near the bottom-right corner, and is
  // near white toward the other corners.
  EXPECT_EQ(buttonFace.rgb(), image.pixelColor(0, 0).rgb());
  EXPECT_EQ(buttonFace.rgb(), image.pixelColor(w - 1, h - 1).rgb());
  EXPECT_EQ(QColor(255, 200, 200).rgb(), image.pixelColor(1, 1).rgb());
  const QColor nearCorner = image.pixelColor(w - 3, h - 3);  // the colour itself, almost
  EXPECT_EQ(255, nearCorner.red());
  EXPECT_NEAR(200, nearCorner.green(), 4);
  EXPECT_NEAR(200, nearCorner.blue(), 4);
  for (const QPoint white : {QPoint(3, 3), QPoint(w - 4, 3), QPoint(3, h - 4)}) {
    const QColor colour = image.pixelColor(white);
    EXPECT_GE(colour.green(), 250) << white.x() << "," << white.y();
    EXPECT_GE(colour.blue(), 250) << white.x() << "," << white.y();
  }
  // A square window has no mask. A rounded one cuts the corner (0,0) but keeps the top middle and
  // the centre.
  EXPECT_TRUE(square.mask().isEmpty());

  frmAlertWindow& rounded = show(4, false, false, false);
  EXPECT_FALSE(rounded.mask().contains(QPoint(0, 0)));
  EXPECT_TRUE(rounded.mask().contains(QPoint(rounded.width() / 2, 0)));
  EXPECT_TRUE(rounded.mask().contains(QPoint(rounded.width() / 2, rounded.height() / 2)));
}

// Each sub_errorlog call opens a window through context->alerts, in slots 1 and 2, with the error
// icon and no close image. Resetting alerts destroys both windows.
TEST(AlertWindowsTest, ErrorReportShowsItsMessageInAWindowOfItsOwn) {
  TestContext context;
  auto windows = std::make_unique<AlertWindows>();
  const AlertWindows& alerts = *windows;
  context->alerts = std::move(windows);
  sub_errorlog(*context, "fkt_demo()", "more", {13, "Quillmark", "Type mismatch", 20});
  sub_errorlog(*context, "fkt_other()", "", {});

  std::vector<QPointer<frmAlertWindow>> shown;
  // The windows are found among the application's top-level widgets.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = dynamic_cast<frmAlertWindow*>(widget); window && window->isVisible()) shown.emplace_back(window);
  }
  ASSERT_EQ(2u, shown.size());
  EXPECT_EQ(0b11, alerts.alertSlots().mask());
  // The order of top-level widgets need not follow the slots, so the window for the first report
  // is picked by slot.
  frmAlertWindow& first = shown[0]->slot() == 1 ? *shown[0] : *shown[1];
  EXPECT_TRUE(child(first, "lblMessage").text().startsWith("\nFunction: fkt_demo()\n"));
  EXPECT_TRUE(child(first, "img_error").isVisible());
  EXPECT_FALSE(child(first, "Image1").isVisible());

  context->alerts.reset();
  for (const auto& window : shown) EXPECT_TRUE(window.isNull());
}

TEST(AlertWindowsTest, MessageFromAWorkerThreadOpensOnTheGuiThread) {
  AlertWindows windows;
  std::thread worker([&] { windows.DisplayMessage({"from a conversion", 4, false, false, true, kPink, false}); });
  worker.join();
  // The call on the worker thread does not open a window; the window is opened only when the GUI
  // thread processes its events.
  EXPECT_EQ(0, windows.alertSlots().mask());  // not shown yet: the GUI thread opens it

  QCoreApplication::processEvents();
  EXPECT_EQ(0b1, windows.alertSlots().mask());
}

}  // namespace
}  // namespace qm::services
