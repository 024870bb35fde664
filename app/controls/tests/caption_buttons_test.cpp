/*
 * Tests the caption buttons an extender adds to an MDI sub-window's title bar. It checks
 * GetButtonRect's placement against the style's own buttons, the collapse button's press tracking,
 * and the FormCollapse veto. It also checks the stay-on-top toggle and the hiding of the buttons
 * when the window is minimised. The fixture shows an 800 by 600 area and waits until it is
 * exposed.
 */
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>

#include "app/controls/extender/caption_button.h"
#include "app/controls/extender/caption_button_rect.h"
#include "app/controls/tests/controls_test_environment.h"
#include "app/controls/tests/extender_page.h"

namespace qm::controls {
namespace {

class CaptionButtonsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    area_.resize(800, 600);
    area_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area_));
  }

  // The sub-window's own title-bar button, as its style places it.
  static QRect ownButton(const QMdiSubWindow& subWindow, QStyle::SubControl button) {
    // Builds the same title-bar option the sub-window paints with, so the style reports where its
    // own button sits.
    QStyleOptionTitleBar option;
    option.initFrom(&subWindow);
    option.titleBarFlags = subWindow.windowFlags();
    option.titleBarState = subWindow.windowState();
    option.subControls = QStyle::SC_All;
    option.rect = QRect(0, 0, subWindow.width(),
                        subWindow.style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, &subWindow));
    return subWindow.style()->subControlRect(QStyle::CC_TitleBar, &option, button, &subWindow);
  }

  // Returns the first visible caption button with the given glyph, or null.
  static CaptionButton* shownButton(const QMdiSubWindow& subWindow, CaptionButton::Glyph glyph) {
    for (CaptionButton* button : subWindow.findChildren<CaptionButton*>()) {
      if (button->isVisible() && button->glyph() == glyph) return button;
    }
    return nullptr;
  }

  ControlsTestEnvironment test_;
  QMdiArea area_;
};

TEST_F(CaptionButtonsTest, CollapseButtonStandsLeftOfTheSubWindowsOwnButtons) {
  QMdiSubWindow* subWindow = area_.addSubWindow(new QWidget);
  subWindow->setGeometry(10, 10, 400, 300);
  subWindow->show();
  const int e = subWindow->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, subWindow);
  const int w = ownButton(*subWindow, QStyle::SC_TitleBarCloseButton).width();
  const CaptionMetrics metrics = captionMetrics(*subWindow);
  CaptionWindow window{subWindow->size(), subWindow->widget()->height(), false, false, true, false};

  const QRect collapse = GetButtonRect(window, metrics, kCollapseButtonIndex);
  // The collapse button's left edge is at 400 − 2e − 4w − 3; with e 4 and w 16 that is 400 − 8 −
  // 64 − 3 = 325. Without a thick frame it is 1 pixel further right.
  EXPECT_EQ(400 - 2 * e - 4 * w - 3, collapse.left());
  EXPECT_LT(collapse.right(), ownButton(*subWindow, QStyle::SC_TitleBarMinButton).left());
  EXPECT_LT(GetButtonRect(window, metrics, kStayOnTopButtonIndex).right(), collapse.left());
  window.thickFrame = false;
  EXPECT_EQ(400 - 2 * e - 4 * w - 2, GetButtonRect(window, metrics, kCollapseButtonIndex).left());
}

TEST_F(CaptionButtonsTest, CollapseTracksThePointerAndShrinksToTheTitleBar) {
  ExtenderPage page(area_, test_.environment, "frm_collapse", [](ucReriForm& extender) {
    extender.setFormSunken(true);
    extender.setCollapseButton(true);
  });
  std::vector<bool> collapses;
  // Each FormCollapse call records the shrink value it was handed.
  QObject::connect(page.extender, &ucReriForm::FormCollapse, [&](bool& shrink) { collapses.push_back(shrink); });
  page.show();
  CaptionButton* button = shownButton(*page.subWindow, CaptionButton::TriangleDown);
  ASSERT_NE(nullptr, button);
  const QPoint inside = button->rect().center();
  const QPoint outside = inside - QPoint(60, 0);

  // The button shows as down only while the held pointer is inside it.
  QTest::mousePress(button, Qt::LeftButton, {}, inside);
  EXPECT_TRUE(button->isDown());
  QTest::mouseMove(button, outside);
  EXPECT_FALSE(button->isDown());
  QTest::mouseMove(button, inside);
  EXPECT_TRUE(button->isDown());
  QTest::mouseRelease(button, Qt::LeftButton, {}, inside);

  const QMargins frame = page.subWindow->contentsMargins();
  EXPECT_EQ((std::vector<bool>{true}), collapses);
  // After collapsing, only the frame margins remain and the client area has no height; the glyph
  // turns to TriangleUp for the way back.
  EXPECT_EQ(frame.top() + frame.bottom(), page.subWindow->height()) << "30 twips asked; the title bar stays";
  EXPECT_EQ(CaptionButton::TriangleUp, button->glyph());

  QTest::mousePress(button, Qt::LeftButton, {}, inside);
  QTest::mouseMove(button, outside);
  QTest::mouseRelease(button, Qt::LeftButton, {}, outside);
  EXPECT_EQ(1u, collapses.size()) << "released off the button: nothing happens";

  QTest::mouseClick(button, Qt::LeftButton, {}, inside);
  EXPECT_EQ((std::vector<bool>{true, false}), collapses);
  // The second click passes false and restores the 300-pixel height.
  EXPECT_EQ(300, page.subWindow->height());
}

TEST_F(CaptionButtonsTest, HandlerDecidesTheCollapse) {
  ExtenderPage page(area_, test_.environment, "frm_veto",
                    [](ucReriForm& extender) { extender.setCollapseButton(true); });
  // Setting shrink to false vetoes the collapse, so neither the height nor the glyph changes.
  QObject::connect(page.extender, &ucReriForm::FormCollapse, [](bool& shrink) { shrink = false; });
  page.show();
  CaptionButton* button = shownButton(*page.subWindow, CaptionButton::TriangleDown);
  ASSERT_NE(nullptr, button);
  QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
  EXPECT_EQ(300, page.subWindow->height());
  EXPECT_EQ(CaptionButton::TriangleDown, button->glyph());
}

TEST_F(CaptionButtonsTest, StayOnTopButtonTogglesTheProperty) {
  ExtenderPage page(area_, test_.environment, "frm_pin",
                    [](ucReriForm& extender) { extender.setStayOnTopButton(true); });
  page.show();
  CaptionButton* button = shownButton(*page.subWindow, CaptionButton::HollowDot);
  ASSERT_NE(nullptr, button);
  // One click sets StayOnTop, the window's stay-on-top hint and the filled glyph.
  QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
  EXPECT_TRUE(page.extender->StayOnTop());
  EXPECT_TRUE(page.subWindow->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(CaptionButton::FilledDot, button->glyph());

  page.subWindow->showMinimized();
  EXPECT_FALSE(button->isVisible()) << "no caption buttons on a minimised window";
}

}  // namespace
}  // namespace qm::controls
