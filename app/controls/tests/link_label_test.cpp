/*
 * Tests the link label and the cursor helper. The label is built on the controls' test
 * environment, whose document opener records each request and returns a configurable result. The
 * tests check which signals a click raises, when a link is opened and remembered as visited, how
 * modifier and plain keys are reported, and which text colour goes with hover and the active link
 * colour. The cursor test maps indexes to shapes and ids.
 */
#include "app/controls/visual/link_label.h"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>

#include "app/controls/tests/controls_test_environment.h"
#include "app/controls/visual/cls_cursor.h"

namespace qm::controls {
namespace {

using Look = LinkLabel::Look;

class LinkLabelTest : public ::testing::Test {
 protected:
  platform::RecordingDocumentOpener& opener() {
    // The test environment's opener is the recording kind, so the cast exposes its requests and
    // result.
    return static_cast<platform::RecordingDocumentOpener&>(env.environment.documentOpener);
  }
  ControlsTestEnvironment env;
};

TEST_F(LinkLabelTest, ClickWithoutALinkOpensNothing) {
  LinkLabel label(env.environment);
  label.setDisplayedText(QStringLiteral("Startseite"));
  QSignalSpy clicks(&label, &LinkLabel::Click), linkClicks(&label, &LinkLabel::LinkClick);
  QTest::mouseClick(&label, Qt::LeftButton);
  EXPECT_EQ(1, clicks.count());
  EXPECT_EQ(0, linkClicks.count());
  // A label without a link raises Click only and asks the opener for nothing.
  EXPECT_TRUE(opener().requests.empty());
}

TEST_F(LinkLabelTest, OpenedLinkIsRememberedForEveryLabel) {
  const QString link = QStringLiteral("https://www.brumholt.example");
  LinkLabel label(env.environment);
  label.setLink(link);
  QSignalSpy clicks(&label, &LinkLabel::Click), linkClicks(&label, &LinkLabel::LinkClick);
  QTest::mouseClick(&label, Qt::LeftButton);
  ASSERT_EQ(1u, opener().requests.size());
  EXPECT_EQ(link.toStdString(), opener().requests[0].target);
  EXPECT_EQ(1, linkClicks.count());
  EXPECT_EQ(1, clicks.count());
  EXPECT_EQ(Look::Visited, label.shownLook());

  PropertyBag bag;
  bag.WriteProperty<std::string>("LinkText", link.toStdString(), "");
  LinkLabel second(env.environment);
  second.ReadProperties(bag);
  // The visited state is held outside the label, so a new label with the same link text also shows
  // as visited.
  EXPECT_EQ(Look::Visited, second.shownLook());
}

TEST_F(LinkLabelTest, RefusedOrFailedOpenIsNotRemembered) {
  LinkLabel label(env.environment);
  QSignalSpy clicks(&label, &LinkLabel::Click), linkClicks(&label, &LinkLabel::LinkClick);
  label.setLink(QStringLiteral("file:///etc/passwd"));
  // Click is still raised although the file link is refused and never passed to the opener.
  QTest::mouseClick(&label, Qt::LeftButton);
  EXPECT_TRUE(opener().requests.empty()) << "only http, https and mailto links are opened";

  opener().result = false;
  label.setLink(QStringLiteral("mailto:service@brumholt.example"));
  // Setting ActivateLink opens the link without a mouse click.
  label.setActivateLink(true);
  // The mailto link reaches the opener, which reports failure.
  EXPECT_EQ(1u, opener().requests.size());
  EXPECT_EQ(0, linkClicks.count());
  // The one Click counted came from the earlier mouse click on the refused link.
  EXPECT_EQ(1, clicks.count());
  EXPECT_EQ(Look::Active, label.shownLook()) << "a failed open stores no visited link";
}

TEST_F(LinkLabelTest, ChangeOnlyForANewText) {
  LinkLabel label(env.environment);
  QSignalSpy changes(&label, &LinkLabel::Change);
  label.setDisplayedText(QStringLiteral("Hilfe"));
  label.setDisplayedText(QStringLiteral("Hilfe"));
  // Setting the same text again raises no second Change.
  EXPECT_EQ(1, changes.count());
  EXPECT_EQ(label.size(), label.findChild<QLabel*>()->size()) << "sized to its text";
}

TEST_F(LinkLabelTest, ModifierKeysSetTheShiftOfPointerEvents) {
  LinkLabel label(env.environment);
  QSignalSpy outs(&label, &LinkLabel::MouseOut);
  for (const auto& [key, shift] : {std::pair{Qt::Key_Shift, 1}, {Qt::Key_Control, 2}, {Qt::Key_Alt, 4}}) {
    // Shift, Control and Alt map to the shift values 1, 2 and 4.
    QTest::keyPress(&label, key);
    outs.clear();
    // MouseOut is awaited for up to a second after the press, and its second argument carries the
    // shift value.
    ASSERT_TRUE(outs.wait(1000));
    EXPECT_EQ(shift, outs.last().at(1).value<std::int16_t>()) << key;
  }
  QSignalSpy keys(&label, &LinkLabel::KeyDown);
  QTest::keyPress(&label, Qt::Key_A);
  QTest::keyPress(&label, Qt::Key_F1);
  ASSERT_EQ(1, keys.count()) << "keys without a code are not raised";
  // A raises KeyDown with the code 65, while F1 raises nothing.
  EXPECT_EQ(65, keys.at(0).at(0).value<std::int16_t>());
}

TEST_F(LinkLabelTest, ActiveColourWhileHovered) {
  LinkLabel label(env.environment);
  label.show();
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QCoreApplication::sendEvent(&label, &enter);
  ASSERT_EQ(Look::Hover, label.shownLook());
  const QLabel* text = label.findChild<QLabel*>();
  const QColor hover = text->palette().color(QPalette::WindowText);
  // The hover colour is red here, whatever the active link colour is.
  EXPECT_EQ(QColor(255, 0, 0), hover);

  label.setActiveLinkColor(OleColor(0x008000));
  EXPECT_EQ(OleColor(0x008000), label.ActiveLinkColor());
  // A new active link colour is stored but not shown while the pointer is over the label.
  EXPECT_EQ(hover, text->palette().color(QPalette::WindowText)) << "the hover look stays";
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&label, &leave);
  // After leaving, the text takes the active link colour; 0x008000 holds green in its middle byte,
  // giving 0, 128, 0.
  EXPECT_EQ(QColor(0, 128, 0), text->palette().color(QPalette::WindowText));
}

TEST(Cursor, SystemCursorsByIndex) {
  clsCursor cursor;
  EXPECT_EQ(Qt::ArrowCursor, cursor.ShowCursor(0).shape());
  EXPECT_EQ(Qt::PointingHandCursor, cursor.ShowCursor(12).shape());
  EXPECT_EQ(32649, clsCursor::cursorId(12));
  EXPECT_EQ(32663, clsCursor::cursorId(26));
  // Valid indexes run from 0 to 26, and any index outside raises out_of_range.
  EXPECT_THROW(cursor.ShowCursor(27), std::out_of_range);
  EXPECT_THROW(cursor.ShowCursor(-1), std::out_of_range);
}

}  // namespace
}  // namespace qm::controls
