/*
 * Holds the grid's columns, its items in storage slots, a display order that maps each row to a
 * slot, and a table of reference-counted back and fore colour pairs that cells share. Display rows
 * go through rowOrder_ to a slot, while colouring and cell creation work on slots directly.
 * RemoveItem compacts the slots and renumbers rowOrder_, so both stay dense from 0 to lastItem_.
 * Bad indexes throw the subscript error (9) and values too large for 16-bit fields throw the
 * overflow error (6). Most setters end by raising repaint, and structural changes raise
 * requestRefresh and itemCountChanged.
 */
#include "indexer/grid/grid_model.h"

#include <QStringList>
#include <algorithm>
#include <limits>

#include "app/controls/common/round_half_even.h"
#include "indexer/grid/grid_error.h"

namespace qm::indexer {
namespace {

// Colour pair entries added at once when no matching or unused entry is left.
constexpr int kColorPairGrowth = 10;
// Cells keep their pair index in a 16-bit field, so no pair index may pass this.
constexpr int kMaxColorPairIndex = std::numeric_limits<std::int16_t>::max();
// Row height in pixels while no minimum is set.
constexpr std::int32_t kDefaultRowHeight = 16;
// Values of SetCellColor's `which`: 2 sets the back colour, and any other value (4 as used here)
// sets the fore colour.
constexpr int kBackColorHalf = 2;
constexpr int kForeColorHalf = 4;
// setCellProgressValue clamps into 0 to this value.
constexpr int kProgressMax = 100;

// Raised for every index outside a table, as error 9.
[[noreturn]] void outOfRange() { throw GridError(GridError::kSubscriptOutOfRange); }

}  // namespace

GridModel::GridModel() {
  // Column 0 exists from the start as a placeholder with alignment 0, which the first AddColumn
  // fills instead of appending.
  columns_.resize(1);
  Clear();
}

std::int16_t GridModel::to16(int value) {
  // Example: 40000 exceeds 32767 and throws error 6, while -32768 passes.
  if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max()) {
    throw GridError(GridError::kOverflow);
  }
  return static_cast<std::int16_t>(value);
}

std::int32_t GridModel::pixelWidth(double width) const { return controls::roundHalfEven(toPixels(width)); }

std::int32_t GridModel::RowHeight() const {
  // A minimum below 1 falls back to 16 px; otherwise the minimum is converted from scale units
  // with toPixelsVertical and rounded half to even, so 22.5 gives 22.
  return rowHeightMin < 1 ? kDefaultRowHeight : controls::roundHalfEven(toPixelsVertical(rowHeightMin));
}

GridColumn& GridModel::column(int index) {
  if (index < 0 || index >= static_cast<int>(columns_.size())) outOfRange();
  return columns_[static_cast<std::size_t>(index)];
}

// Shares the checked path of the non-const overload; nothing is written through the cast.
const GridColumn& GridModel::column(int index) const { return const_cast<GridModel*>(this)->column(index); }

GridItem& GridModel::itemAt(int row) {
  if (row < 0 || row > lastItem_) outOfRange();
  // `row` is a display position; rowOrder_ turns it into the item's storage slot.
  return items_[static_cast<std::size_t>(rowOrder_[static_cast<std::size_t>(row)])];
}

const GridItem& GridModel::itemAt(int row) const { return const_cast<GridModel*>(this)->itemAt(row); }

GridCell& GridModel::cellAt(int row, int col) {
  GridItem& item = itemAt(row);
  // Bounds come from the item's own cell list, which can be longer than Cols() + 1 after setCols
  // shrinks the column table.
  if (col < 0 || col >= item.Cells.size()) outOfRange();
  return item.Cells[col];
}

const GridCell& GridModel::cellAt(int row, int col) const { return const_cast<GridModel*>(this)->cellAt(row, col); }

int GridModel::AddColumn(const QString& caption, float width, int alignment, int dataType, const QString& format) {
  // All conversions run before the table is touched, so an overflow leaves the columns unchanged.
  const std::int16_t alignment16 = to16(alignment);
  const std::int16_t dataType16 = to16(dataType);
  const std::int32_t widthPx = pixelWidth(width);
  int n = 0;
  // Column 0 counts as unused while its alignment is 0: the first added column takes it and the
  // call returns 0, and later ones append and return their index.
  if (columns_[0].Alignment != 0) {
    n = static_cast<int>(columns_.size());
    columns_.emplace_back();
  }
  GridColumn& added = columns_[static_cast<std::size_t>(n)];
  added.Heading = caption;
  added.Width = width;
  added.WidthPx = widthPx;
  added.Alignment = alignment16;
  added.SortType = 0;
  added.DataType = dataType16;
  added.Format = format;
  added.Visible = true;
  // Items stored earlier gain a cell for the new column.
  fillMissingCells();
  notify(events.requestRefresh);
  return n;
}

void GridModel::setCols(int upperBound) {
  if (upperBound < 0) outOfRange();
  resetColumns(upperBound);
}

void GridModel::resetColumns(int upperBound) {
  // Every column is replaced by a default one with alignment 0 that is not visible; upperBound 2
  // gives three columns.
  columns_.assign(static_cast<std::size_t>(upperBound) + 1, GridColumn{});
  fillMissingCells();
  // The current column is pulled back to the new last column without raising rowColChanged.
  if (col_ > Cols()) col_ = Cols();
}

void GridModel::setColAlignment(int index, int value) {
  column(index).Alignment = to16(value);
  notify(events.repaint);
}

void GridModel::setColFormat(int index, const QString& value) {
  column(index).Format = value;
  notify(events.repaint);
}

void GridModel::setColHeading(int index, const QString& value) {
  column(index).Heading = value;
  notify(events.repaint);
}

void GridModel::setColVisible(int index, bool value) {
  column(index).Visible = value;
  notify(events.repaint);
}

void GridModel::setColWidth(int index, float value) {
  GridColumn& target = column(index);
  // WidthPx is the rounded pixel form of Width and is kept in step here and in AddColumn.
  target.WidthPx = pixelWidth(value);
  target.Width = value;
  notify(events.repaint);
}

void GridModel::resize(int capacity) {
  // Both tables hold capacity + 1 entries, so capacity() is the highest usable slot.
  items_.resize(static_cast<std::size_t>(capacity) + 1);
  rowOrder_.resize(static_cast<std::size_t>(capacity) + 1);
}

// `slot` is a storage slot, not a display row. The other half of the new pair comes from the
// cell's current pair, or from the model's backColor or foreColor when the cell has none yet.
void GridModel::SetCellColor(int slot, int col, int which, std::uint32_t color) {
  if (slot < 0 || slot >= static_cast<int>(items_.size())) outOfRange();
  GridItem& item = items_[static_cast<std::size_t>(slot)];
  if (col < 0 || col >= item.Cells.size()) outOfRange();
  GridCell& cell = item.Cells[col];
  const int old = cell.ColorPair;
  const GridColorPair* oldPair = old >= 0 ? &colorPairs_[static_cast<std::size_t>(old)] : nullptr;
  std::uint32_t back = color;
  std::uint32_t fore = color;
  if (which == kBackColorHalf) {
    fore = oldPair ? oldPair->ForeColor : foreColor;
  } else {
    back = oldPair ? oldPair->BackColor : backColor;
  }

  // Looks for a pair with exactly these colours, remembering on the way the first pair no cell
  // uses, so that it can be rewritten if no match turns up. Example: the cell has pair 3 (back A,
  // fore B) and gets back C; if pair 5 holds (C, B), the cell moves to it, pair 5's count rises
  // and pair 3's falls.
  int chosen = -1;
  int firstFree = -1;
  for (int i = 0; i < static_cast<int>(colorPairs_.size()); ++i) {
    const GridColorPair& pair = colorPairs_[static_cast<std::size_t>(i)];
    if (pair.BackColor == back && pair.ForeColor == fore) {
      chosen = i;
      break;
    }
    if (firstFree < 0 && pair.RefCount == 0) firstFree = i;
  }
  if (chosen < 0) {
    chosen = firstFree;
    if (chosen < 0) {
      chosen = static_cast<int>(colorPairs_.size());
      // Growth stops once the last new entry's index would pass 32767; the error leaves the table
      // as it was.
      if (chosen + kColorPairGrowth - 1 > kMaxColorPairIndex) throw GridError(GridError::kOverflow);
      colorPairs_.resize(colorPairs_.size() + kColorPairGrowth);
    }
    colorPairs_[static_cast<std::size_t>(chosen)].BackColor = back;
    colorPairs_[static_cast<std::size_t>(chosen)].ForeColor = fore;
  }
  // A match with the cell's current pair changes nothing. The new count goes through to16 before
  // the old one drops, so an overflow leaves both counts and the cell untouched.
  if (chosen != old) {
    GridColorPair& pair = colorPairs_[static_cast<std::size_t>(chosen)];
    pair.RefCount = to16(pair.RefCount + 1);
    if (old >= 0) --colorPairs_[static_cast<std::size_t>(old)].RefCount;
    cell.ColorPair = static_cast<std::int16_t>(chosen);
  }
}

// Appends cells for every column the item's list lacks, up to Cols(), each with its column's
// alignment and the model's default colours. The first SetCellColor already yields a pair with
// both defaults, because a cell without a pair takes the model's colour for the other half; the
// second call then finds that same pair.
void GridModel::addCells(int slot) {
  GridItem& item = items_[static_cast<std::size_t>(slot)];
  for (int c = static_cast<int>(item.Cells.size()); c <= Cols(); ++c) {
    GridCell cell;
    cell.Alignment = columns_[static_cast<std::size_t>(c)].Alignment;
    item.Cells.append(cell);
    SetCellColor(slot, c, kBackColorHalf, backColor);
    SetCellColor(slot, c, kForeColorHalf, foreColor);
  }
}

// Items stored before a column was added get an empty cell for it, so that
// drawing, sorting and searching always find one.
void GridModel::fillMissingCells() {
  // Walks storage slots, so display order plays no part here.
  for (int slot = 0; slot <= lastItem_; ++slot) addCells(slot);
}

int GridModel::AddItem(const QString& item, int index, bool checked) {
  // A new item always goes into storage slot lastItem_ + 1; only its display position varies.
  const int n = lastItem_ + 1;
  // Grows in steps: with lastItem_ 9 and capacity 9, slot 10 makes the capacity 10 +
  // cacheIncrement_, which is 20 by default.
  if (capacity() < n) resize(n + cacheIncrement_);
  lastItem_ = n;
  int result = n;
  // An index of 0 or less, or at or past the end, appends, so 0 does not insert at the top.
  // Otherwise later rows shift down: order [0,1,2] with index 1 becomes [0,3,1,2] and 1 is
  // returned.
  if (index <= 0 || index >= n) {
    rowOrder_[static_cast<std::size_t>(n)] = n;
  } else {
    for (int k = n; k > index; --k) rowOrder_[static_cast<std::size_t>(k)] = rowOrder_[static_cast<std::size_t>(k - 1)];
    rowOrder_[static_cast<std::size_t>(index)] = n;
    result = index;
  }
  GridItem& stored = items_[static_cast<std::size_t>(n)];
  stored.Height = RowHeight();
  addCells(n);
  // With only column 0 the text is kept whole, tabs included. Otherwise tab-separated parts fill
  // the cells in order, and parts beyond the last cell are dropped.
  if (Cols() == 0) {
    stored.Cells[0].Text = item;
  } else {
    const QStringList parts = item.split(QChar(u'\t'));
    for (int i = 0; i < parts.size() && i < stored.Cells.size(); ++i) stored.Cells[i].Text = parts[i];
  }
  if (checked) SetFlag(stored.Flags, FlagChecked, true);
  notify(events.requestRefresh);
  notify(events.itemCountChanged);
  return result;
}

void GridModel::RemoveItem(int index) {
  if (index < 0 || index > lastItem_) outOfRange();
  // `index` is a display row; the item's storage slot is what gets removed.
  const int slot = rowOrder_[static_cast<std::size_t>(index)];
  const bool wasSelected = HasFlag(items_[static_cast<std::size_t>(slot)].Flags, FlagSelected);
  // The item's cells release their colour pairs, which SetCellColor can then reuse.
  for (const GridCell& cell : items_[static_cast<std::size_t>(slot)].Cells) {
    if (cell.ColorPair >= 0) --colorPairs_[static_cast<std::size_t>(cell.ColorPair)].RefCount;
  }
  // Storage is compacted and rowOrder_ renumbered to match. Example: with order [1,2,0], removing
  // row 0 (slot 1) moves slot 2 to 1, shifts the order to [2,0], and lowers entries above 1 by
  // one, giving [1,0].
  for (int k = slot; k < lastItem_; ++k) {
    items_[static_cast<std::size_t>(k)] = std::move(items_[static_cast<std::size_t>(k + 1)]);
  }
  items_[static_cast<std::size_t>(lastItem_)] = GridItem{};
  for (int k = index; k < lastItem_; ++k) rowOrder_[static_cast<std::size_t>(k)] = rowOrder_[static_cast<std::size_t>(k + 1)];
  for (int k = 0; k < lastItem_; ++k) {
    if (rowOrder_[static_cast<std::size_t>(k)] > slot) --rowOrder_[static_cast<std::size_t>(k)];
  }
  --lastItem_;

  if (lastItem_ < 0) {
    // Removing the last item resets the item, order and colour tables and the sort columns; the
    // columns stay.
    Clear();
  } else {
    // Shrinks to an exact fit once more than cacheIncrement_ slots are spare: with 10, lastItem_ 4
    // and capacity 15, the capacity becomes 4.
    if (capacity() > lastItem_ + cacheIncrement_) resize(lastItem_);
    // With single selection, the selection passes to the item now at the removed row, or to the
    // new last row when the removed one was last. With multiple selection the owner is only told.
    if (wasSelected) {
      if (multiSelect) {
        notify(events.selectionChanged);
      } else {
        SetFlag(itemAt(index > lastItem_ ? lastItem_ : index).Flags, FlagSelected, true);
      }
    }
    // The current row moves only when it no longer names a row.
    if (row_ > lastItem_) SetRowCol(lastItem_, col_);
  }
  notify(events.requestRefresh);
  notify(events.itemCountChanged);
}

// Leaves capacity 0, one unused colour pair and no items or current cell. Columns and hooks are
// kept, and no event is raised.
void GridModel::Clear() {
  items_.assign(1, GridItem{});
  rowOrder_.assign(1, 0);
  colorPairs_.assign(1, GridColorPair{});
  lastItem_ = -1;
  row_ = -1;
  col_ = -1;
  SortColumn = -1;
  SubSortColumn = -1;
}

int GridModel::countFlag(std::uint16_t flag) const {
  int count = 0;
  for (int slot = 0; slot <= lastItem_; ++slot) {
    if (HasFlag(items_[static_cast<std::size_t>(slot)].Flags, flag)) ++count;
  }
  return count;
}

void GridModel::setItemChecked(int index, bool value) {
  SetFlag(itemAt(index).Flags, FlagChecked, value);
  notify(events.repaint);
}

void GridModel::setItemSelected(int index, bool value) {
  SetFlag(itemAt(index).Flags, FlagSelected, value);
  notify(events.repaint);
}

void GridModel::setItemBackColor(int index, std::uint32_t color) {
  // Goes through the cell setter for each column 0 to Cols(), so each cell gets its own pair
  // lookup.
  for (int c = 0; c <= Cols(); ++c) setCellBackColor(index, c, color);
  notify(events.repaint);
}

void GridModel::setItemForeColor(int index, std::uint32_t color) {
  for (int c = 0; c <= Cols(); ++c) setCellForeColor(index, c, color);
  notify(events.repaint);
}

void GridModel::setItemFontBold(int index, bool value) {
  for (int c = 0; c <= Cols(); ++c) setCellFontBold(index, c, value);
  notify(events.repaint);
}

void GridModel::setCellText(int row, int col, const QString& value) {
  cellAt(row, col).Text = value;
  notify(events.repaint);
}

void GridModel::setCellAlignment(int row, int col, int value) {
  GridCell& cell = cellAt(row, col);
  cell.Alignment = to16(value);
  notify(events.repaint);
}

std::uint32_t GridModel::CellBackColor(int row, int col) const {
  // Every cell created by addCells has a pair, so ColorPair indexes the table directly.
  return colorPairs_[static_cast<std::size_t>(cellAt(row, col).ColorPair)].BackColor;
}

std::uint32_t GridModel::CellForeColor(int row, int col) const {
  return colorPairs_[static_cast<std::size_t>(cellAt(row, col).ColorPair)].ForeColor;
}

void GridModel::setCellBackColor(int row, int col, std::uint32_t color) {
  // Called only for its bounds check, because SetCellColor takes a storage slot and the row is
  // mapped through rowOrder_ afterwards.
  cellAt(row, col);
  SetCellColor(rowOrder_[static_cast<std::size_t>(row)], col, kBackColorHalf, color);
  notify(events.repaint);
}

void GridModel::setCellForeColor(int row, int col, std::uint32_t color) {
  cellAt(row, col);
  SetCellColor(rowOrder_[static_cast<std::size_t>(row)], col, kForeColorHalf, color);
  notify(events.repaint);
}

void GridModel::setCellFlag(int row, int col, std::uint16_t flag, bool value) {
  SetFlag(cellAt(row, col).State, flag, value);
  notify(events.repaint);
}

int GridModel::CellProgressValue(int row, int col) const {
  const GridCell& cell = cellAt(row, col);
  // In a progress column State holds the value instead of flag bits, so the cell flag setters and
  // this value write the same field. Other columns read 0.
  return column(col).DataType == ColTypeProgress ? cell.State : 0;
}

void GridModel::setCellProgressValue(int row, int col, int value) {
  GridCell& cell = cellAt(row, col);
  // Other column types are left alone, with no error and no repaint.
  if (column(col).DataType != ColTypeProgress) return;
  // For example, 150 is stored as 100 and -5 as 0.
  cell.State = static_cast<std::uint16_t>(std::clamp(value, 0, kProgressMax));
  notify(events.repaint);
}

bool GridModel::SetRowCol(int row, int col) {
  // -1 is accepted for either part and means no current row or column.
  if (row < -1 || row > lastItem_ || col < -1 || col > Cols()) outOfRange();
  // An unchanged position returns false and raises no event.
  if (row == row_ && col == col_) return false;
  row_ = row;
  col_ = col;
  notify(events.rowColChanged);
  return true;
}

}  // namespace qm::indexer
