// The grid's tables: columns, items, display order and colour pairs.
#include "indexer/grid/grid_model.h"

#include <gtest/gtest.h>

#include "indexer/grid/grid_error.h"
#include "indexer/grid/tests/grid_test_rows.h"

namespace qm::indexer {
namespace {

// Runs a call and returns the GridError code it throws, or 0 if it throws none. The tests use it
// and their event counters to check GridModel's columns, items, storage growth, colour-pair
// sharing, the current row, selection, bounds errors, and which calls raise events.
int errorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const GridError& error) {
    return error.code();
  }
  return 0;
}

TEST(GridModel, NewGridIsEmpty) {
  GridModel grid;
  EXPECT_EQ(0, grid.ItemCount());
  EXPECT_EQ(-1, grid.Row());
  EXPECT_EQ(-1, grid.Col());
  EXPECT_EQ(0, grid.Cols());
  EXPECT_EQ(0, grid.capacity());
}

// The first AddColumn fills slot 0 and later calls append. New columns have width 0, alignment 4
// and text type.
TEST(GridModel, AddColumnFillsTheFreeFirstSlotThenAppends) {
  GridModel grid;
  EXPECT_EQ(0, grid.AddColumn("Name"));
  EXPECT_EQ(1, grid.AddColumn("Size"));
  EXPECT_EQ(0.f, grid.ColWidth(1));
  EXPECT_EQ(4, grid.ColAlignment(1));
  EXPECT_EQ(ColTypeText, grid.ColType(1));
  grid.AddColumn("Date");
  EXPECT_EQ(2, grid.Cols());
  // setCols rebuilds the columns, so heading 0 is empty again.
  grid.setCols(2);
  EXPECT_EQ(QString(), grid.ColHeading(0));
  EXPECT_EQ(0.f, grid.ColWidth(2));

  // A first column added with these arguments still counts as the free slot, so the next AddColumn
  // replaces it instead of appending.
  GridModel freed;
  freed.AddColumn("first", 0, 0);
  EXPECT_EQ(0, freed.AddColumn("replaces it"));
  EXPECT_EQ("replaces it", freed.ColHeading(0));
}

TEST(GridModel, ColumnWidthKeepsScaleUnitsAndPixels) {
  GridModel grid;
  grid.toPixels = [](double twips) { return twips / 15; };
  grid.AddColumn("Name");
  grid.setColWidth(0, 1440);
  EXPECT_EQ(1440.f, grid.ColWidth(0));
  // 1440 twips at 15 per pixel is 96 pixels.
  EXPECT_EQ(96, grid.Columns()[0].WidthPx);
  grid.setColWidth(0, 37.5f * 15);  // 37.5 px: halves go to the even neighbour
  EXPECT_EQ(38, grid.Columns()[0].WidthPx);
  grid.setColWidth(0, 36.5f * 15);
  EXPECT_EQ(36, grid.Columns()[0].WidthPx);
}

// AddItem's index is a display row. The new item is stored last (index 3), and RowOrder maps
// display rows to storage as 0, 3, 1, 2.
TEST(GridModel, InsertedItemGoesToItsDisplayRowAndStaysLastInStorage) {
  GridModel grid;
  fillGrid(grid, 1, {"A", "B", "C"});
  EXPECT_EQ(1, grid.AddItem("D", 1));
  EXPECT_EQ(QStringList({"A", "D", "B", "C"}), columnTexts(grid, 0));
  EXPECT_EQ((std::vector<std::int32_t>{0, 3, 1, 2}), std::vector<std::int32_t>(grid.RowOrder().begin(), grid.RowOrder().begin() + 4));
  EXPECT_EQ("D", grid.Items()[3].Cells[0].Text);
  EXPECT_EQ(4, grid.AddItem("X", 0));  // index 0 appends
}

// Tabs split a row's text only when there are several columns. Fields beyond the last column are
// dropped and missing fields leave empty cells.
TEST(GridModel, ItemTextSplitsAtTabsOnlyWithSeveralColumns) {
  GridModel three;
  fillGrid(three, 3, {"a\tb\tc\td", "a"});
  EXPECT_EQ(QStringList({"a", "b", "c"}), QStringList({three.CellText(0, 0), three.CellText(0, 1), three.CellText(0, 2)}));
  EXPECT_EQ(QString(), three.CellText(1, 2));
  GridModel one;
  fillGrid(one, 1, {"a\tb"});
  EXPECT_EQ("a\tb", one.CellText(0, 0));
}

// Capacity stays 0 for one item, becomes 11 with the second item, 22 after 13 items, and drops
// back to 11 after a removal. RowOrder always matches the item count.
TEST(GridModel, StorageGrowsAndShrinksByTheCacheIncrement) {
  GridModel grid;
  grid.AddColumn("c");
  grid.AddItem("1");
  EXPECT_EQ(0, grid.capacity());
  grid.AddItem("2");
  EXPECT_EQ(11, grid.capacity());
  for (int i = 3; i <= 13; ++i) grid.AddItem(QString::number(i));
  EXPECT_EQ(22, grid.capacity());
  grid.RemoveItem(0);
  EXPECT_EQ(11, grid.capacity());
  EXPECT_EQ(grid.Items().size(), grid.RowOrder().size());

  GridModel exact;
  exact.AddColumn("c");
  // A negative increment reads back as 1. With increment 0, capacity stays one below the item
  // count.
  exact.setCacheIncrement(-3);
  EXPECT_EQ(1, exact.CacheIncrement());
  exact.setCacheIncrement(0);
  for (int i = 0; i < 3; ++i) {
    exact.AddItem("x");
    EXPECT_EQ(i, exact.capacity());
  }
}

// Cells with equal colours share one pair, and its reference count counts those cells. A new pair
// grows the table by ten entries. A pair whose count falls to 0 is the next one reused.
TEST(GridModel, EqualColourPairsAreSharedAndFreedPairsReused) {
  GridModel grid;
  grid.backColor = 0xFFFFFF;
  grid.foreColor = 0x000000;
  fillGrid(grid, 3, {"a\tb\tc"});
  ASSERT_EQ(1u, grid.ColorPairs().size());
  EXPECT_EQ(3, grid.ColorPairs()[0].RefCount);
  grid.setCellBackColor(0, 1, 0x0000FF);
  EXPECT_EQ(2, grid.ColorPairs()[0].RefCount);
  EXPECT_EQ(1, grid.ColorPairs()[1].RefCount);
  EXPECT_EQ(10u, grid.ColorPairs().size() - 1);  // grown by ten entries
  grid.setCellBackColor(0, 1, 0xFFFFFF);
  EXPECT_EQ(3, grid.ColorPairs()[0].RefCount);
  EXPECT_EQ(0, grid.ColorPairs()[1].RefCount);
  grid.setCellForeColor(0, 2, 0x00FF00);
  EXPECT_EQ(1, grid.Items()[0].Cells[2].ColorPair);  // the freed entry is reused
}

TEST(GridModel, CellColoursFollowTheDisplayRow) {
  GridModel grid;
  fillGrid(grid, 1, {"A", "B", "C"});
  grid.AddItem("D", 1);
  // Colours are set by display row, so row 1 reaches the item stored at index 3.
  grid.setCellBackColor(1, 0, 0xFF);
  EXPECT_EQ(0xFFu, grid.CellBackColor(1, 0));
  EXPECT_EQ(0xFFu, grid.ColorPairs()[static_cast<std::size_t>(grid.Items()[3].Cells[0].ColorPair)].BackColor);
}

// A column added after items gives each item an empty cell with the column's alignment and the
// grid's back colour. The shared pair's count becomes 4: two items with two cells each.
TEST(GridModel, ColumnAddedAfterItemsGivesThemEmptyCells) {
  GridModel grid;
  grid.backColor = 0xEEEEEE;
  fillGrid(grid, 1, {"A", "B"});
  grid.AddColumn("late", 0, 6);
  EXPECT_EQ(QString(), grid.CellText(1, 1));
  EXPECT_EQ(6, grid.CellAlignment(1, 1));
  EXPECT_EQ(0xEEEEEEu, grid.CellBackColor(1, 1));
  EXPECT_EQ(4, grid.ColorPairs()[0].RefCount);
}

// RemoveItem takes a display row and compacts both storage and order. The checked count follows
// the removal, and an item added into a reused slot starts with no flags, data or image.
TEST(GridModel, RemovingCompactsStorageAndOrder) {
  GridModel grid;
  fillGrid(grid, 1, {"A", "B", "C"});
  grid.AddItem("D", 1);  // shows A, D, B, C
  grid.setItemChecked(0, true);
  grid.setItemChecked(2, true);
  grid.RemoveItem(0);
  EXPECT_EQ(QStringList({"D", "B", "C"}), columnTexts(grid, 0));
  EXPECT_EQ(1, grid.CheckedCount());
  grid.AddItem("E");
  EXPECT_FALSE(grid.ItemChecked(3));
  EXPECT_FALSE(grid.ItemSelected(3));
  EXPECT_EQ(0, grid.ItemData(3));
  EXPECT_EQ(0, grid.Items()[3].Image);

  // Removing the only item clears Row and Col to -1, empties storage and leaves one colour pair.
  GridModel single;
  fillGrid(single, 2, {"only"});
  single.SetRowCol(0, 1);
  single.RemoveItem(0);
  EXPECT_EQ(-1, single.Row());
  EXPECT_EQ(-1, single.Col());
  EXPECT_EQ(0, single.capacity());
  EXPECT_EQ(1u, single.ColorPairs().size());
}

// Removing a row other than the current one leaves Row alone. Removing the current last row moves
// Row to the previous row and raises rowColChanged once.
TEST(GridModel, RemovingMovesTheCurrentRowOnlyWhenItIsGone) {
  GridModel grid;
  fillGrid(grid, 1, {"0", "1", "2", "3", "4", "5"});
  int changes = 0;
  grid.events.rowColChanged = [&] { ++changes; };
  grid.SetRowCol(2, 0);
  grid.RemoveItem(5);
  EXPECT_EQ(2, grid.Row());
  grid.SetRowCol(4, 0);
  changes = 0;
  grid.RemoveItem(4);
  EXPECT_EQ(3, grid.Row());
  EXPECT_EQ(1, changes);
}

// In single selection, removing the selected last row selects the row before it, so there is still
// one selection.
TEST(GridModel, RemovingTheSelectedItemSelectsItsSuccessorInSingleSelection) {
  GridModel grid;
  fillGrid(grid, 1, {"A", "B", "C"});
  grid.setItemSelected(2, true);
  grid.RemoveItem(2);
  EXPECT_TRUE(grid.ItemSelected(1));
  EXPECT_EQ(1, grid.SelectedCount());
}

TEST(GridModel, BadArgumentsFailWithTheirNumbers) {
  GridModel grid;
  fillGrid(grid, 2, {"A\t1", "B\t2"});
  // Increment 10 leaves spare storage slots, so row 5 exists in storage but is not an item and
  // must still fail.
  grid.setCacheIncrement(10);
  const std::pair<const char*, std::function<void()>> nine[] = {
      {"row = count", [&] { grid.CellText(2, 0); }},
      {"row in spare slot", [&] { grid.setItemData(5, 1); }},
      {"negative row", [&] { grid.ItemTag(-1); }},
      {"column past cells", [&] { grid.CellText(0, 2); }},
      {"column", [&] { grid.ColHeading(3); }},
      {"remove past end", [&] { grid.RemoveItem(2); }},
      {"Row below -1", [&] { grid.SetRowCol(-2, 0); }},
      {"Row past last", [&] { grid.SetRowCol(2, 0); }},
      {"Col past last", [&] { grid.SetRowCol(0, 2); }},
  };
  for (const auto& [label, call] : nine) EXPECT_EQ(GridError::kSubscriptOutOfRange, errorOf(call)) << label;
  // Values of ±40000 fail with an overflow error. None of the failing calls change the item or
  // column counts.
  EXPECT_EQ(GridError::kOverflow, errorOf([&] { grid.setCellAlignment(0, 0, 40000); }));
  EXPECT_EQ(GridError::kOverflow, errorOf([&] { grid.AddColumn("x", 0, -40000); }));
  EXPECT_EQ(2, grid.ItemCount());
  EXPECT_EQ(1, grid.Cols());
}

// Progress values are clamped to 0 through 100. A non-progress column ignores the call, leaves
// State at 0 and raises no repaint, so only two repaints are counted.
TEST(GridModel, ProgressValueOnlyInProgressColumns) {
  GridModel grid;
  grid.AddColumn("name");
  grid.AddColumn("done", 0, 4, ColTypeProgress);
  grid.AddItem("a");
  int repaints = 0;
  grid.events.repaint = [&] { ++repaints; };
  grid.setCellProgressValue(0, 1, 150);
  EXPECT_EQ(100, grid.CellProgressValue(0, 1));
  grid.setCellProgressValue(0, 1, -5);
  EXPECT_EQ(0, grid.CellProgressValue(0, 1));
  grid.setCellProgressValue(0, 0, 50);
  EXPECT_EQ(0, grid.CellProgressValue(0, 0));
  EXPECT_EQ(0, grid.Items()[0].Cells[0].State);
  EXPECT_EQ(2, repaints);
}

// SetRowCol returns true only when the position changes, and only then raises the event.
TEST(GridModel, SettingTheSameRowRaisesNothing) {
  GridModel grid;
  fillGrid(grid, 1, {"A", "B"});
  int changes = 0;
  grid.events.rowColChanged = [&] { ++changes; };
  EXPECT_TRUE(grid.SetRowCol(1, -1));
  EXPECT_FALSE(grid.SetRowCol(1, -1));
  EXPECT_EQ(1, changes);
}

// Clear empties the items, keeps the columns with their headings and raises no events.
TEST(GridModel, ClearKeepsColumnsAndRaisesNothing) {
  GridModel grid;
  fillGrid(grid, 2, {"A", "B"});
  int calls = 0;
  grid.events.repaint = grid.events.requestRefresh = grid.events.itemCountChanged = [&] { ++calls; };
  grid.Clear();
  EXPECT_EQ(0, calls);
  EXPECT_EQ(0, grid.ItemCount());
  EXPECT_EQ("c1", grid.ColHeading(1));
}

}  // namespace
}  // namespace qm::indexer
