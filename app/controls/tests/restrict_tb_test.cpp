/*
 * Widget tests for RestrictTB once SetTB binds it to a QLineEdit with a box type. Real key
 * presses, drops and context-menu paste all pass through the same mask as FilterKey, while editing
 * keys and Enter behave as in a plain line edit. Clipboard shortcuts change nothing, and a
 * read-only box stays untouched. The fixture shows one window with two line edits, so that moving
 * focus from one to the other makes the bound box complete its text on focus loss.
 */
#include "app/controls/input/restrict_tb.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace qm::controls {
namespace {

class MaskedBoxTest : public ::testing::Test {
 protected:
  // Focus events only reach widgets of an active, exposed window, so the window is shown and
  // activated before the focus is set.
  void SetUp() override {
    window_.resize(300, 80);
    box_.setGeometry(10, 10, 200, 24);
    other_.setGeometry(10, 40, 200, 24);
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    window_.activateWindow();
    box_.setFocus();
  }

  void bind(int type) { mask_.SetTB(&box_, type); }

  QWidget window_;
  QLineEdit box_{&window_};
  QLineEdit other_{&window_};
  // The US English locale is what the completion on focus loss formats with, for example "$5.50".
  RestrictTB mask_{nullptr, QLocale(QLocale::English, QLocale::UnitedStates)};
};

TEST_F(MaskedBoxTest, TypedKeysGoThroughTheMask) {
  const struct {
    int type;
    const char* keys;
    const char* expected;
  } cases[] = {{7, "1230", "12:30:00"}, {7, "25", "2"}, {0, "01012005", "01.01.2005"}, {0, "53", "05.03."}};
  for (const auto& c : cases) {
    // The box is cleared and rebound for every case, so no case sees text left by the one before.
    box_.clear();
    bind(c.type);
    QSignalSpy changes(&box_, &QLineEdit::textChanged);
    QTest::keyClicks(&box_, c.keys);
    EXPECT_EQ(QString::fromUtf8(c.expected), box_.text()) << c.type << " " << c.keys;
    // The last textChanged signal carries the final text, so the masked text was set through the
    // box's normal change path.
    EXPECT_EQ(box_.text(), changes.last().at(0).toString()) << "each accepted key changes the text";
    EXPECT_EQ(box_.text().size(), box_.cursorPosition());
  }
}

TEST_F(MaskedBoxTest, EditingAndEnterKeysReachTheBox) {
  bind(1);
  box_.setText("123");
  QSignalSpy entered(&box_, &QLineEdit::returnPressed);
  // Return is passed on, so returnPressed fires once.
  QTest::keyClick(&box_, Qt::Key_Return);
  EXPECT_EQ(1, entered.count());
  QTest::keyClick(&box_, Qt::Key_Backspace);
  EXPECT_EQ("12", box_.text()) << "an unlocked box deletes as usual";
  QTest::keyClick(&box_, Qt::Key_Home);
  QTest::keyClick(&box_, Qt::Key_Delete);
  EXPECT_EQ("2", box_.text());
}

TEST_F(MaskedBoxTest, ClipboardKeysDoNothing) {
  bind(1);
  box_.setText("12");
  QApplication::clipboard()->setText("34");
  // The paste, select-all and cut shortcuts are all swallowed, even though the clipboard holds
  // digits that type 1 would accept.
  QTest::keyClick(&box_, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(&box_, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&box_, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ("12", box_.text());
}

TEST_F(MaskedBoxTest, LockedBoxStaysUntouched) {
  bind(8);
  box_.setText("secret");
  box_.setReadOnly(true);
  QTest::keyClick(&box_, Qt::Key_Backspace);
  // Type 8 accepts letters, so the unchanged text comes only from the box being read-only.
  QTest::keyClicks(&box_, "ab");
  EXPECT_EQ("secret", box_.text());
}

TEST_F(MaskedBoxTest, DroppedTextIsTypedUpToTheFirstRefusedCharacter) {
  bind(7);
  QMimeData data;
  // The dropped text is typed key by key: "12" gives "12:", the "a" is refused, and the "4" behind
  // it is dropped as well.
  data.setText("12a4");
  QDragEnterEvent enter(QPoint(150, 12), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&box_, &enter);
  QDropEvent drop(QPointF(150, 12), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&box_, &drop);
  EXPECT_EQ("12:", box_.text());
}

TEST_F(MaskedBoxTest, MenuPasteIsTypedThroughTheMask) {
  bind(7);
  QApplication::clipboard()->setText("12a4");
  // QLineEdit's context menu runs its own event loop, so this zero timer fires inside it. It
  // triggers the entry starting with "&Paste" and then closes the menu so that sendEvent returns.
  QTimer::singleShot(0, [] {
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_NE(nullptr, menu);
    for (QAction* item : menu->actions()) {
      if (item->text().startsWith("&Paste")) item->trigger();
    }
    menu->close();
  });
  QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(20, 12), box_.mapToGlobal(QPoint(20, 12)));
  QApplication::sendEvent(&box_, &request);
  EXPECT_EQ("12:", box_.text());
}

TEST_F(MaskedBoxTest, LeavingTheBoxCompletesIt) {
  bind(0);
  // The keys give "01.01.05", and moving focus away widens the year to 2005.
  QTest::keyClicks(&box_, "010105");
  other_.setFocus();
  EXPECT_EQ("01.01.2005", box_.text());

  // Rebinding to other_ moves the mask there; giving box_ the focus then makes other_ lose focus
  // and complete "$5.5".
  mask_.SetTB(&other_, 2);
  QTest::keyClicks(&other_, "5.5");
  box_.setFocus();
  EXPECT_EQ("$5.50", other_.text()) << "bound to the second box only";
}

}  // namespace
}  // namespace qm::controls
