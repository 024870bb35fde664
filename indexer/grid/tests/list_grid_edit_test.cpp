// Editing cells in place, with the grid's edit box or a bound editor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyleFactory>

#include "indexer/grid/list_grid.h"

namespace qm::indexer {
namespace {

// Fixture for the edit tests: a two-column editable grid placed inside `form`. The form is the
// parent that a bound editor is expected to return to once an edit ends. The grid is a Qt child of
// the form, so the form deletes it.
class ListGridEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    grid = new ListGrid(&form);
    // Scale units 3 map values straight to pixels (17 stays 17 in
    // ScaleUnitsConvertThroughTheScreen), so the column widths of 100 and 80 are pixels: column 0
    // spans x 0–99 and column 1 spans x 100–179.
    grid->setScaleUnits(3);
    grid->AddColumn("file", 100);
    grid->AddColumn("result", 80);
    grid->AddItem("oven_2.vad\tdone");
    grid->AddItem("kiln_1.vad\tmissing");
    grid->setEditable(true);
    // With this trigger value the tests expect a double click to open the editor and F2 to open
    // nothing.
    grid->setEditTrigger(18);
    grid->resize(300, 150);
    form.resize(320, 200);
    form.show();
    // Lets the show and the layout finish, so that HeaderHeight and the cell positions are settled
    // before any event is sent.
    QApplication::processEvents();
  }

  // Assumes 16-pixel rows below the header; x 50 lands in column 0 and x 140 in column 1. For
  // example, row 1 gives y = HeaderHeight + 24, the middle of the second row.
  QPoint cellPoint(int row, int col) const { return {col == 0 ? 50 : 140, grid->HeaderHeight() + 16 * row + 8}; }
  // Sends the sequence a real double click produces: press, release, double click, release. The
  // held buttons are LeftButton for every event except the releases.
  void doubleClick(QPoint at) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
      const bool down = type != QEvent::MouseButtonRelease;
      QMouseEvent event(type, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton,
                        down ? Qt::LeftButton : Qt::NoButton, {});
      QApplication::sendEvent(grid->viewport(), &event);
    }
  }
  // Sends only a KeyPress, with no release, to whichever widget the test names: the edit box, the
  // picker or the grid.
  void key(QWidget* target, int qtKey, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, qtKey, {}, text);
    QApplication::sendEvent(target, &press);
  }
  // Finds the grid's own edit box by its object name among the grid's children.
  QLineEdit* editBox() const { return grid->findChild<QLineEdit*>("txtEdit"); }

  QWidget form;
  ListGrid* grid = nullptr;
};

TEST_F(ListGridEditTest, DoubleClickEditsEnterCommitsEscCancels) {
  int updates = 0;
  QObject::connect(grid, &ListGrid::RequestUpdate, [&](int, int, QString&, bool&) { ++updates; });
  // F2 comes first to show that, with this trigger, only the double click below starts an edit.
  key(grid, Qt::Key_F2);
  EXPECT_FALSE(editBox()->isVisible());
  doubleClick(cellPoint(1, 1));
  ASSERT_TRUE(editBox()->isVisible());
  // The editor opens holding the cell's text, with all of it selected.
  EXPECT_EQ("missing", editBox()->selectedText());
  editBox()->setText("done");
  key(editBox(), Qt::Key_Return, "\r");
  EXPECT_FALSE(editBox()->isVisible());
  EXPECT_EQ("done", grid->CellText(1, 1));
  // Return commits through exactly one RequestUpdate; the Escape below must not add a second one.
  EXPECT_EQ(1, updates);

  doubleClick(cellPoint(0, 1));
  editBox()->setText("lost");
  key(editBox(), Qt::Key_Escape, "\x1b");
  EXPECT_FALSE(editBox()->isVisible());
  EXPECT_EQ("done", grid->CellText(0, 1));
  EXPECT_EQ(1, updates);
}

TEST_F(ListGridEditTest, CancelledUpdateKeepsTheEditorAndTheRow) {
  // Every commit is refused by setting `cancel`.
  QObject::connect(grid, &ListGrid::RequestUpdate, [](int, int, QString&, bool& cancel) { cancel = true; });
  doubleClick(cellPoint(0, 0));
  ASSERT_EQ(0, grid->Row());
  editBox()->setText("renamed.vad");
  // Down would commit and move to row 1; after the refusal the editor, the current row and the
  // cell text all stay as they were.
  key(editBox(), Qt::Key_Down);
  EXPECT_TRUE(editBox()->isVisible());
  EXPECT_EQ(0, grid->Row());
  EXPECT_EQ("oven_2.vad", grid->CellText(0, 0));
}

TEST_F(ListGridEditTest, BoundEditorStartsFromTheCellAndReturnsToItsParent) {
  // The combo box starts as a child of the form; BindControl makes it the editor for column 1.
  auto* picker = new QComboBox(&form);
  grid->BindControl(1, picker);
  QString offered;
  QObject::connect(grid, &ListGrid::RequestUpdate, [&](int, int, QString& value, bool&) { offered = value; });
  doubleClick(cellPoint(1, 1));
  // While the edit runs, the bound editor is moved into the grid's viewport.
  EXPECT_EQ(grid->viewport(), picker->parentWidget());
  EXPECT_TRUE(picker->isVisible());
  key(picker, Qt::Key_Escape);
  EXPECT_FALSE(picker->isVisible());
  EXPECT_EQ(&form, picker->parentWidget());
  EXPECT_EQ(QString(), offered);  // Esc asks nothing

  doubleClick(cellPoint(1, 1));
  // Return is sent to the grid rather than the picker. The value offered equals the cell's text,
  // so the editor starts from the cell.
  key(grid, Qt::Key_Return, "\r");
  EXPECT_EQ("missing", offered);
  EXPECT_EQ("missing", grid->CellText(1, 1));
  EXPECT_EQ(&form, picker->parentWidget());
}

TEST_F(ListGridEditTest, BoundEditorLosingTheFocusOutsideTheGridCommits) {
  auto* picker = new QComboBox(&form);
  grid->BindControl(1, picker);
  int updates = 0;
  QObject::connect(grid, &ListGrid::RequestUpdate, [&](int, int, QString& value, bool&) {
    ++updates;
    value = "done";
  });
  const auto loseFocus = [&] {
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(picker, &out);
  };
  doubleClick(cellPoint(1, 1));
  // The real pointer is placed over cell (0, 0); the grid looks at where the pointer is when the
  // focus goes.
  QCursor::setPos(grid->viewport()->mapToGlobal(cellPoint(0, 0)));
  loseFocus();
  EXPECT_TRUE(picker->isVisible()) << "a press on the grid is coming and ends the edit";
  EXPECT_EQ(0, updates);

  // 50 pixels past the form's right edge, which is outside the grid, so this focus loss commits.
  QCursor::setPos(form.mapToGlobal(QPoint(form.width() + 50, 10)));
  loseFocus();
  EXPECT_FALSE(picker->isVisible());
  EXPECT_EQ(1, updates);
  EXPECT_EQ("done", grid->CellText(1, 1));
  EXPECT_EQ(&form, picker->parentWidget());
  loseFocus();
  EXPECT_EQ(1, updates) << "the filter went with the edit";
}

}  // namespace
}  // namespace qm::indexer
