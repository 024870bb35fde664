// Sorting the display order by one column and a sub-sort column.
#include "indexer/grid/grid_sort.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>
#include <QThread>

#include "indexer/grid/grid_error.h"
#include "indexer/grid/tests/grid_test_rows.h"

namespace qm::indexer {
namespace {

// The direction values match a column's SortType, as the toggle tests read it back. The tests
// check the order Sort gives each column type, sub-sorts within runs of equal main keys, keeping
// the current row on its item, leaving the rows untouched when a sort fails, the custom-sort
// event, and stack use with many equal keys.
constexpr int kAscending = 1;
constexpr int kDescending = 0;

TEST(GridSort, EachColumnTypeHasItsOrder) {
  struct Case {
    const char* label;
    int type;
    int direction;
    std::initializer_list<const char*> rows;
    QStringList expected;
  };
  // Text compares case-sensitively, so "Zeta" comes before "alpha". Non-numbers sort before
  // numbers, a comma ends a number, and "&H10" reads as hexadecimal 16, which is above 15.
  const Case cases[] = {
      {"pivot rounds to even", ColTypeText, kAscending, {"b", "a"}, {"a", "b"}},
      {"case-sensitive text", ColTypeText, kAscending, {"alpha", "Zeta"}, {"Zeta", "alpha"}},
      {"prefix first", ColTypeText, kAscending, {"ab", "a"}, {"a", "ab"}},
      {"progress sorts as text", ColTypeProgress, kDescending, {"1", "3", "2"}, {"3", "2", "1"}},
      {"numbers", ColTypeNumber, kAscending, {"10", "9", "x"}, {"x", "9", "10"}},
      {"comma ends the number", ColTypeNumber, kAscending, {"1.2", "1,5"}, {"1,5", "1.2"}},
      {"hexadecimal", ColTypeNumber, kDescending, {"&H10", "15"}, {"&H10", "15"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    GridModel grid;
    grid.AddColumn("c", 0, 4, c.type);
    for (const char* row : c.rows) grid.AddItem(row);
    Sort(grid, 0, c.direction);
    EXPECT_EQ(c.expected, columnTexts(grid, 0));
  }
}

TEST(GridSort, CheckedRowsComeFirstAscending) {
  GridModel grid;
  grid.AddColumn("check", 0, 4, ColTypeCheckBox);
  fillGrid(grid, 0, {"off", "on", "off2"});
  // Checked rows come first in ascending order and last in descending order.
  grid.setCellChecked(1, 0, true);
  Sort(grid, 0, kAscending);
  EXPECT_EQ("on", grid.CellText(0, 0));
  Sort(grid, 0, kDescending);
  EXPECT_EQ("on", grid.CellText(2, 0));
}

TEST(GridSort, DatesSortChronologicallyAndABadDateMovesNothing) {
  const QLocale locale = QLocale::system();
  const QString early = locale.toString(QDate(2023, 12, 31), QLocale::ShortFormat);
  const QString late = locale.toString(QDate(2024, 1, 2), QLocale::ShortFormat);
  GridModel grid;
  grid.AddColumn("when", 0, 4, ColTypeDate);
  grid.AddItem(late);
  grid.AddItem(early);
  Sort(grid, 0, kAscending);
  EXPECT_EQ(QStringList({early, late}), columnTexts(grid, 0));

  // An unreadable date makes Sort throw a type mismatch and leave the order, the current row and
  // the column's direction as they were.
  grid.AddItem("no date");
  grid.SetRowCol(0, 0);
  const auto order = grid.RowOrder();
  const int direction = grid.column(0).SortType;
  try {
    Sort(grid, 0, kDescending);
    FAIL() << "no error";
  } catch (const GridError& error) {
    EXPECT_EQ(GridError::kTypeMismatch, error.code());
  }
  EXPECT_EQ(order, grid.RowOrder());
  EXPECT_EQ(0, grid.Row());
  EXPECT_EQ(direction, grid.column(0).SortType);
}

TEST(GridSort, DirectionTogglesWhenNotGiven) {
  GridModel grid;
  fillGrid(grid, 3, {"a\tb\t2", "a\tb\t1"});
  // Without a direction, the first sort sets SortType 1 and the next sort flips it to 0.
  Sort(grid, 2);
  EXPECT_EQ(1, grid.column(2).SortType);
  EXPECT_EQ(QStringList({"1", "2"}), columnTexts(grid, 2));
  Sort(grid, 2);
  EXPECT_EQ(0, grid.column(2).SortType);
  EXPECT_EQ(QStringList({"2", "1"}), columnTexts(grid, 2));
}

TEST(GridSort, SubSortOnlyAloneBecomesTheMainSort) {
  GridModel grid;
  fillGrid(grid, 4, {"a\tb\tc\t2", "a\tb\tc\t1"});
  // A sub-sort column given alone becomes the main sort column with a toggled direction. Naming
  // the same column for both sorts clears the sub-sort.
  Sort(grid, -1, -1, 3, kDescending);
  EXPECT_EQ(3, grid.SortColumn);
  EXPECT_EQ(-1, grid.SubSortColumn);
  EXPECT_EQ(1, grid.column(3).SortType);  // toggled; the sub-sort direction is not used
  EXPECT_EQ(QStringList({"1", "2"}), columnTexts(grid, 3));

  Sort(grid, 1, kAscending, 1, kAscending);
  EXPECT_EQ(-1, grid.SubSortColumn);
}

TEST(GridSort, SubSortOrdersOnlyInsideRunsOfEqualTexts) {
  GridModel grid;
  fillGrid(grid, 2, {"A\t9", "B\t2", "B\t1"});
  // The sub-sort reorders only the two "B" rows; "A" with 9 stays first.
  Sort(grid, 0, kAscending, 1, kAscending);
  EXPECT_EQ(QStringList({"A", "B", "B"}), columnTexts(grid, 0));
  EXPECT_EQ(QStringList({"9", "1", "2"}), columnTexts(grid, 1));
}

TEST(GridSort, CurrentRowKeepsItsItem) {
  GridModel grid;
  fillGrid(grid, 1, {"c", "a", "b"});
  grid.SetRowCol(0, 0);
  int changes = 0;
  grid.events.rowColChanged = [&] { ++changes; };
  // The current row moves with its item from row 0 to row 2 without raising rowColChanged, and a
  // grid with no current row stays at -1.
  Sort(grid, 0, kAscending);
  EXPECT_EQ(2, grid.Row());
  EXPECT_EQ(0, changes);

  GridModel none;
  fillGrid(none, 1, {"b", "a"});
  Sort(none, 0, kAscending);
  EXPECT_EQ(-1, none.Row());
}

TEST(GridSort, FailuresLeaveTheRows) {
  GridModel empty;
  empty.AddColumn("c");
  // Sorting a grid with no items succeeds. A missing or too-large column, or a direction of 70000,
  // throws and leaves the rows in their order.
  EXPECT_NO_THROW(Sort(empty, 0, kAscending));

  GridModel grid;
  fillGrid(grid, 1, {"b", "a"});
  const auto order = grid.RowOrder();
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"no sort column", [&] { Sort(grid); }},
      {"column past the last", [&] { Sort(grid, 4, kAscending); }},
  };
  for (const auto& [label, call] : cases) {
    EXPECT_THROW(call(), GridError) << label;
    EXPECT_EQ(order, grid.RowOrder()) << label;
  }
  GridModel overflow;
  fillGrid(overflow, 1, {"b", "a"});
  try {
    Sort(overflow, 0, 70000);
  } catch (const GridError& error) {
    EXPECT_EQ(GridError::kOverflow, error.code());
  }
  EXPECT_EQ(QStringList({"b", "a"}), columnTexts(overflow, 0));
}

TEST(GridSort, CustomColumnsAskTheContainerWithCopies) {
  GridModel grid;
  grid.AddColumn("c", 0, 4, ColTypeCustom);
  fillGrid(grid, 0, {"bb", "a", "ccc"});
  // The handler receives the column's direction inverted. It sets swap when the first text is
  // shorter, which here gives the order a, bb, ccc. Clearing value1 does not change the cell.
  grid.events.customSort = [](bool ascending, int col, QString value1, QString value2, bool& swap) {
    EXPECT_FALSE(ascending);  // given as the opposite of the column's direction
    EXPECT_EQ(0, col);
    swap = value1.size() < value2.size();
    value1.clear();
  };
  Sort(grid, 0, kAscending);
  EXPECT_EQ(QStringList({"a", "bb", "ccc"}), columnTexts(grid, 0));
}

// Equal keys never go left of the pivot: the larger side is looped on, so
// even a small stack holds.
TEST(GridSort, ManyEqualKeysSortOnASmallStack) {
  GridModel grid;
  grid.AddColumn("same");
  for (int i = 0; i < 5000; ++i) grid.AddItem("x");
  bool sorted = false;
  QThread* thread = QThread::create([&] {
    Sort(grid, 0, kAscending);
    sorted = true;
  });
  // A 128 KiB stack must be enough to sort 5000 equal keys.
  thread->setStackSize(128 * 1024);
  thread->start();
  thread->wait();
  delete thread;
  EXPECT_TRUE(sorted);
  EXPECT_EQ(5000, grid.ItemCount());
}

}  // namespace
}  // namespace qm::indexer
