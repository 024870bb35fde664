/*
 * Tests EnableCloseButton. Disabling shows the window again without its close hint and makes
 * close() fail. Enabling restores the window's own flags and lets it close, and a deleted window
 * raises CloseButtonError.
 */
#include "app/controls/dialogs/close_button.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

namespace qm::controls {
namespace {

TEST(CloseButtonTest, DisabledWindowRefusesToClose) {
  QWidget window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EnableCloseButton(&window, false);
  EXPECT_TRUE(window.isVisible()) << "shown again after the change of its buttons";
  EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(window.close());
  EXPECT_TRUE(window.isVisible());

  // A second disable is not counted, so one enable undoes both.
  EnableCloseButton(&window, false);
  EnableCloseButton(&window, true);
  EXPECT_FALSE(window.windowFlags().testFlag(Qt::CustomizeWindowHint)) << "the window's own flags again";
  EXPECT_TRUE(window.close()) << "one enable after two disables";
}

TEST(CloseButtonTest, EnablingAnOpenWindowChangesNothing) {
  QWidget window;
  const auto flags = window.windowFlags();
  // On a window that was never disabled, enabling leaves its flags as they were.
  EnableCloseButton(&window, true);
  EXPECT_EQ(flags, window.windowFlags());
  EXPECT_TRUE(window.close());
}

TEST(CloseButtonTest, MissingWindowIsAnError) {
  // The QPointer turns null when the widget is deleted, so a null window is passed.
  QPointer<QWidget> gone = new QWidget;
  delete gone.data();
  try {
    EnableCloseButton(gone, false);
    FAIL() << "no error";
  } catch (const CloseButtonError& error) {
    EXPECT_EQ(0x80040000u, error.number());
    EXPECT_EQ("modCloseBtn::EnableCloseButton", error.source());
    EXPECT_STREQ("modCloseBtn::EnableCloseButton() - Invalid Window Handle", error.what());
  }
}

}  // namespace
}  // namespace qm::controls
