// The grid's answers to the mouse and the keyboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleFactory>
#include <QWheelEvent>
#include <functional>

#include "indexer/grid/grid_drawing.h"
#include "indexer/grid/list_grid.h"

namespace qm::indexer {
namespace {

// Fixture for the input tests: a shown standalone grid with a 100-pixel "file" column, a 60-pixel
// "size" column and six rows. The Fusion style and a fixed font keep the header height and the
// drawn colours the same for every run.
class ListGridInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setFont(QFont("DejaVu Sans", 9));
    grid.setScaleUnits(3);
    grid.AddColumn("file", 100);
    grid.AddColumn("size", 60);
    // The names are in alphabetical order. Type-ahead relies on them: "b" reaches beta (row 1),
    // "br" reaches bravo (row 2) and "d" reaches delta (row 4).
    for (const char* name : {"alpha.vad", "beta.vad", "bravo.vad", "charlie.vad", "delta.vad", "echo.vad"}) {
      grid.AddItem(QString::fromLatin1(name) + "\t1 KB");
    }
    grid.resize(300, 200);
    grid.show();
    QApplication::processEvents();
  }

  // `button` is the button that changed in this event, and `held` is the button state after it.
  // The event goes to the viewport with both local and global positions.
  void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
             Qt::KeyboardModifiers modifiers = {}) {
    QMouseEvent event(type, at, grid.viewport()->mapToGlobal(at), button, held, modifiers);
    QApplication::sendEvent(grid.viewport(), &event);
  }
  void click(QPoint at, Qt::KeyboardModifiers modifiers = {}) {
    mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, modifiers);
    mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, modifiers);
  }
  // Sends a press followed by a release to the grid widget itself, not to the viewport.
  void key(int qtKey, Qt::KeyboardModifiers modifiers = {}, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text);
    QApplication::sendEvent(&grid, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, text);
    QApplication::sendEvent(&grid, &release);
  }
  // Assumes 16-pixel rows below the header. Row 3 gives y = HeaderHeight + 56, and `x` picks the
  // column.
  QPoint rowPoint(int row, int x = 50) const { return {x, grid.HeaderHeight() + 16 * row + 8}; }
  QList<int> selectedRows() const {
    QList<int> rows;
    for (int row = 0; row < grid.ItemCount(); ++row) {
      if (grid.ItemSelected(row)) rows << row;
    }
    return rows;
  }

  // The look (1 normal, 2 hot, 3 pressed) a header cell shows in the
  // gradient header style, told by a pixel near its top right.
  int headerLook(int col) const {
    const GridColumn& column = grid.model().Columns()[static_cast<std::size_t>(col)];
    // The probe sits 20 pixels left of the column's right edge and 2 pixels below the top of the
    // header.
    const QPoint probe(column.Left + column.WidthPx - 20, 2);
    const QColor shown = grid.backBuffer().toImage().pixelColor(probe);
    // Each look is drawn into a 40-pixel-wide reference, and the pixel at x 20 and the same height
    // is compared with the shown one. If no look matches, the result is 0.
    for (int state = 1; state <= 3; ++state) {
      QImage reference(40, grid.HeaderHeight(), QImage::Format_RGB32);
      QPainter painter(&reference);
      drawHeaderGradient(painter, QRect(0, 0, 40, grid.HeaderHeight()), state);
      painter.end();
      if (reference.pixelColor(20, probe.y()) == shown) return state;
    }
    return 0;
  }
  QList<int> headerLooks() const { return {headerLook(0), headerLook(1)}; }
  void enter() {
    // The local, window and global positions of the enter event.
    QEnterEvent event(QPointF(5, 5), QPointF(5, 5), grid.mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(&grid, &event);
  }
  void leave() {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(&grid, &event);
  }

  ListGrid grid;
};

TEST_F(ListGridInputTest, HotHeaderFollowsThePointer) {
  grid.setThemeStyle(3);
  // y 5 lies within the header row. Column 0 spans x 0–99, column 1 spans x 100–159, and x 250 is
  // past both.
  const int header = 5;
  const struct {
    const char* step;
    QPoint at;
    Qt::MouseButtons held;
    QList<int> looks;
  } moves[] = {
      {"onto size", {140, header}, Qt::NoButton, {1, 2}},
      {"onto file", {80, header}, Qt::NoButton, {2, 1}},
      {"past the last column", {250, header}, Qt::NoButton, {1, 1}},
      {"onto size again", {140, header}, Qt::NoButton, {1, 2}},
      {"into the rows", rowPoint(1), Qt::NoButton, {1, 1}},
      {"with a button held", {140, header}, Qt::RightButton, {1, 1}},
  };
  for (const auto& move : moves) {
    mouse(QEvent::MouseMove, move.at, Qt::NoButton, move.held);
    EXPECT_EQ(move.looks, headerLooks()) << move.step;
  }

  // File is made hot first, so the leave that follows has a hot header to clear.
  mouse(QEvent::MouseMove, {80, header}, Qt::NoButton, Qt::NoButton);
  leave();
  EXPECT_EQ(QList<int>({1, 1}), headerLooks()) << "leaving clears the hot header";

  // With tracking off, moving onto size leaves both headers normal.
  grid.setHotHeaderTracking(false);
  mouse(QEvent::MouseMove, {140, header}, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(QList<int>({1, 1}), headerLooks());
}

TEST_F(ListGridInputTest, PressedHeaderFollowsThePointerUntilTheRelease) {
  grid.setThemeStyle(3);
  // Row 0 is set first, so a Row still at 0 later shows that no release selected row 3.
  grid.setRow(0);
  QList<int> clicked;
  int rowChanges = 0;
  QObject::connect(&grid, &ListGrid::ColumnClick, [&](int col) { clicked << col; });
  QObject::connect(&grid, &ListGrid::RowColChanged, [&] { ++rowChanges; });
  const QPoint size(140, 5);
  // The pressed look (3) shows only while the pointer is over the pressed header.
  mouse(QEvent::MouseButtonPress, size, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(QList<int>({1, 3}), headerLooks());
  mouse(QEvent::MouseMove, rowPoint(3, 140), Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(QList<int>({1, 1}), headerLooks()) << "off the header";
  mouse(QEvent::MouseMove, {80, 5}, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(QList<int>({1, 1}), headerLooks()) << "over another header";
  mouse(QEvent::MouseMove, size, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(QList<int>({1, 3}), headerLooks()) << "back on it";
  mouse(QEvent::MouseButtonRelease, size, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(QList<int>({1}), clicked);
  EXPECT_EQ(QList<int>({1, 1}), headerLooks());

  // Released elsewhere: only the headers come back.
  for (const QPoint release : {QPoint(80, 5), rowPoint(3, 140)}) {
    mouse(QEvent::MouseButtonPress, size, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, release, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, release, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(QList<int>({1}), clicked) << release.y();
    EXPECT_EQ(QList<int>({1, 1}), headerLooks()) << release.y();
    EXPECT_EQ(0, grid.Row()) << release.y();
    EXPECT_EQ(0, rowChanges) << release.y();
  }
}

TEST_F(ListGridInputTest, EnterAndLeaveAreReportedOncePerVisit) {
  int enters = 0;
  int leaves = 0;
  QObject::connect(&grid, &ListGrid::MouseEnter, [&] { ++enters; });
  QObject::connect(&grid, &ListGrid::MouseLeave, [&] { ++leaves; });
  // The expected leave counts start at 1, so this first leave() is counted as one report.
  leave();  // the window may have opened under the pointer
  const auto moveInside = [&] { mouse(QEvent::MouseMove, {60, 5}, Qt::NoButton, Qt::NoButton); };
  const struct {
    const char* step;
    std::function<void()> act;
    int enters;
    int leaves;
  } steps[] = {
      {"in", [&] { enter(); }, 1, 1},
      {"moving inside", moveInside, 1, 1},
      {"in again without leaving", [&] { enter(); }, 1, 1},
      {"out", [&] { leave(); }, 1, 2},
      {"back in", [&] { enter(); }, 2, 2},
  };
  for (const auto& step : steps) {
    step.act();
    EXPECT_EQ(step.enters, enters) << step.step;
    EXPECT_EQ(step.leaves, leaves) << step.step;
  }
}

TEST_F(ListGridInputTest, BorderSizingReachesThreePixels) {
  grid.setAllowUserResizing(1);
  const int y = 5;
  // The border of column 0 is at x 100. The sizing cursor shows within three pixels on either side
  // of it (97–103) and not at 96 or 104.
  for (const auto& [x, sizing] : {std::pair{97, true}, {103, true}, {96, false}, {104, false}}) {
    mouse(QEvent::MouseMove, {x, y}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(sizing ? Qt::SizeHorCursor : Qt::ArrowCursor, grid.viewport()->cursor().shape()) << x;
  }
  // The move puts the pointer on the border before the press, as a real pointer would be.
  mouse(QEvent::MouseMove, {100, y}, Qt::NoButton, Qt::NoButton);
  mouse(QEvent::MouseButtonPress, {100, y}, Qt::LeftButton, Qt::LeftButton);
  int sized = 0;
  // This is connected after the press, so `sized` counts only the reports for column 0 that come
  // from this drag and its release.
  QObject::connect(&grid, &ListGrid::ColumnSizeChanged, [&](int col, int&) { sized += col == 0; });
  // A move to x 1, which would leave a one-pixel column, leaves the width at 100; x 2 is applied
  // and gives 2.
  mouse(QEvent::MouseMove, {1, y}, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(100, grid.model().Columns()[0].WidthPx);
  mouse(QEvent::MouseMove, {2, y}, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(2, grid.model().Columns()[0].WidthPx);
  mouse(QEvent::MouseButtonRelease, {2, y}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(1, sized);
}

TEST_F(ListGridInputTest, ShiftCtrlAndCtrlASelect) {
  grid.setMultiSelect(true);
  click(rowPoint(1));
  // Shift extends from the row clicked before (1) through to 4.
  click(rowPoint(4), Qt::ShiftModifier);
  EXPECT_EQ(QList<int>({1, 2, 3, 4}), selectedRows());
  click(rowPoint(2), Qt::ControlModifier);
  EXPECT_EQ(QList<int>({1, 3, 4}), selectedRows());
  // The text "\x01" is the control character that Ctrl+A produces.
  key(Qt::Key_A, Qt::ControlModifier, "\x01");
  EXPECT_EQ(6, grid.SelectedCount());

  grid.setMultiSelect(false);
  click(rowPoint(3));
  // In single-select mode, a Ctrl click on the selected row deselects it, leaving nothing
  // selected.
  click(rowPoint(3), Qt::ControlModifier);
  EXPECT_EQ(0, grid.SelectedCount());
}

TEST_F(ListGridInputTest, CheckAreaTogglesWithoutSelecting) {
  grid.setCheckBoxes(true);
  int toggled = 0;
  QObject::connect(&grid, &ListGrid::CheckToggled, [&](int row, int col) { toggled += row == 2 && col == -1; });
  // x 15 is still inside the check area. The click toggles row 2's check and emits CheckToggled
  // with column -1, but moves no row and selects nothing.
  click(rowPoint(2, 15));
  EXPECT_TRUE(grid.ItemChecked(2));
  EXPECT_EQ(-1, grid.Row());
  EXPECT_EQ(0, grid.SelectedCount());
  // x 16 is past the check area. The click makes row 2 current and toggles nothing, so the check
  // stays on and `toggled` stays 1.
  click(rowPoint(2, 16));
  EXPECT_TRUE(grid.ItemChecked(2));
  EXPECT_EQ(2, grid.Row());
  EXPECT_EQ(1, toggled);
}

TEST_F(ListGridInputTest, OneRowTakesClicks) {
  // Removes rows from the end down to index 1, leaving only alpha.
  for (int i = grid.ItemCount() - 1; i > 0; --i) grid.RemoveItem(i);
  click(rowPoint(0));
  EXPECT_EQ(0, grid.Row());
  EXPECT_TRUE(grid.ItemSelected(0));
}

TEST_F(ListGridInputTest, TypeAheadJoinsLettersWithinASecond) {
  std::uint32_t now = 5000;
  // The injected clock replaces real time, so the gap between letters is exact.
  grid.setClock([&] { return now; });
  key(Qt::Key_B, {}, "b");
  EXPECT_EQ(1, grid.Row());
  // 999 ms after "b" the next letter joins the search, but a gap of exactly 1000 ms starts a new
  // one.
  now += 999;
  key(Qt::Key_R, {}, "r");
  EXPECT_EQ(2, grid.Row());  // "BR"
  now += 1000;
  key(Qt::Key_D, {}, "d");
  EXPECT_EQ(4, grid.Row());  // a new search for "D"
}

TEST_F(ListGridInputTest, ShiftHomeSelectsUpToTheFirstRow) {
  grid.setMultiSelect(true);
  click(rowPoint(3));
  int changes = 0;
  // Connected after the click, so both expected changes come from the single Shift+Home.
  QObject::connect(&grid, &ListGrid::SelectionChanged, [&] { ++changes; });
  key(Qt::Key_Home, Qt::ShiftModifier);
  EXPECT_EQ(QList<int>({0, 1, 2, 3}), selectedRows());
  EXPECT_EQ(0, grid.Row());
  EXPECT_EQ(2, changes);
}

TEST_F(ListGridInputTest, CtrlWheelScrollsColumns) {
  // Narrower than the two columns together (160 pixels), so the grid is expected to keep its
  // horizontal scroll bar on.
  grid.resize(120, 200);
  QApplication::processEvents();
  ASSERT_EQ(Qt::ScrollBarAlwaysOn, grid.horizontalScrollBarPolicy());
  int scrolls = 0;
  QObject::connect(&grid, &ListGrid::Scroll, [&] { ++scrolls; });
  const QPoint at(20, 40);
  // One wheel notch down with Ctrl moves the horizontal bar by 1, leaves the top row at 0 and
  // emits Scroll once.
  QWheelEvent wheel(at, grid.viewport()->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::ControlModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(grid.viewport(), &wheel);
  EXPECT_EQ(1, grid.horizontalScrollBar()->value());
  EXPECT_EQ(0, grid.TopRow());
  EXPECT_EQ(1, scrolls);
}

TEST_F(ListGridInputTest, DraggingBelowScrollsOneRowPerStep) {
  // 20 rows in all.
  for (int i = 0; i < 14; ++i) grid.AddItem(QString("foxtrot_%1.vad").arg(i));
  // The viewport is made to hold exactly the header, 4 pixels and five 16-pixel rows.
  grid.resize(300, grid.height() - grid.viewport()->height() + grid.HeaderHeight() + 4 + 5 * 16);
  QApplication::processEvents();
  ASSERT_EQ(5, grid.ItemsVisible());
  // The drag starts on row 2 and then goes 10 pixels below the viewport.
  mouse(QEvent::MouseButtonPress, rowPoint(2), Qt::LeftButton, Qt::LeftButton);
  int scrolls = 0;
  QObject::connect(&grid, &ListGrid::Scroll, [&] { ++scrolls; });
  mouse(QEvent::MouseMove, {50, grid.viewport()->height() + 10}, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(0, scrolls);  // the first step waits for the timer
  QElapsedTimer waited;
  waited.start();
  while (scrolls < 3 && waited.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 10);
  // Each step scrolls one row, and the current row follows to the last row shown while exactly one
  // row stays selected.
  EXPECT_EQ(scrolls, grid.TopRow());
  EXPECT_EQ(grid.TopRow() + 4, grid.Row());  // the last row shown
  EXPECT_EQ(1, grid.SelectedCount());
  mouse(QEvent::MouseButtonRelease, {50, grid.viewport()->height() + 10}, Qt::LeftButton, Qt::NoButton);
  const int top = grid.TopRow();
  QApplication::processEvents();
  EXPECT_EQ(top, grid.TopRow());  // the release stopped it
}

TEST_F(ListGridInputTest, SpaceWithoutCheckBoxesReachesKeyDown) {
  click(rowPoint(1));
  int seen = 0;
  QObject::connect(&grid, &ListGrid::KeyDown, [&](int& keyCode, int) { seen = keyCode; });
  // With check boxes off, Space reaches KeyDown as key code 32 and does not check row 1.
  key(Qt::Key_Space, {}, " ");
  EXPECT_EQ(32, seen);
  EXPECT_FALSE(grid.ItemChecked(1));
}

}  // namespace
}  // namespace qm::indexer
