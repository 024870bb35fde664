// The grid's content: columns, item storage, the display order and the
// shared colour pairs, with the members that read and change them. Rows
// are display positions, mapped to storage slots through RowOrder.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "indexer/grid/grid_records.h"

namespace qm::indexer {

// What the model tells its owner; every hook may be left empty.
struct GridModelEvents {
  std::function<void()> repaint;         // a content change to draw
  std::function<void()> requestRefresh;  // metrics, scroll bars and a drawing
  std::function<void()> itemCountChanged;
  std::function<void()> selectionChanged;
  std::function<void()> rowColChanged;
  // Asked once per comparison of a custom column; sets `swap` when the row
  // of `value1` belongs before the row of `value2`.
  std::function<void(bool ascending, int col, QString value1, QString value2, bool& swap)> customSort;
};

class GridModel {
 public:
  GridModel();

  GridModelEvents events;
  // Convert widths and heights in the owner's scale units to pixels.
  std::function<double(double)> toPixels = [](double value) { return value; };
  std::function<double(double)> toPixelsVertical = [](double value) { return value; };

  // Columns.
  int AddColumn(const QString& caption = {}, float width = 0, int alignment = kDefaultAlignment,
                int dataType = ColTypeText, const QString& format = {});
  int Cols() const { return static_cast<int>(columns_.size()) - 1; }
  void setCols(int upperBound);
  int ColAlignment(int index) const { return column(index).Alignment; }
  void setColAlignment(int index, int value);
  QString ColFormat(int index) const { return column(index).Format; }
  void setColFormat(int index, const QString& value);
  QString ColHeading(int index) const { return column(index).Heading; }
  void setColHeading(int index, const QString& value);
  QString ColTag(int index) const { return column(index).Tag; }
  void setColTag(int index, const QString& value) { column(index).Tag = value; }
  int ColType(int index) const { return column(index).DataType; }
  void setColType(int index, int value) { column(index).DataType = to16(value); }
  bool ColVisible(int index) const { return column(index).Visible; }
  void setColVisible(int index, bool value);
  float ColWidth(int index) const { return column(index).Width; }
  void setColWidth(int index, float value);
  // The width in pixels of `width` scale units, rounded halves to even.
  std::int32_t pixelWidth(double width) const;

  // Items.
  int AddItem(const QString& item = {}, int index = 0, bool checked = false);
  void RemoveItem(int index);
  void Clear();
  int ItemCount() const { return lastItem_ + 1; }
  int CheckedCount() const { return countFlag(FlagChecked); }
  int SelectedCount() const { return countFlag(FlagSelected); }
  bool ItemChecked(int index) const { return HasFlag(itemAt(index).Flags, FlagChecked); }
  void setItemChecked(int index, bool value);
  bool ItemSelected(int index) const { return HasFlag(itemAt(index).Flags, FlagSelected); }
  void setItemSelected(int index, bool value);
  int ItemData(int index) const { return itemAt(index).ItemData; }
  void setItemData(int index, int value) { itemAt(index).ItemData = value; }
  QString ItemTag(int index) const { return itemAt(index).Tag; }
  void setItemTag(int index, const QString& value) { itemAt(index).Tag = value; }
  void setItemBackColor(int index, std::uint32_t color);
  void setItemForeColor(int index, std::uint32_t color);
  void setItemFontBold(int index, bool value);

  // Cells.
  QString CellText(int row, int col) const { return cellAt(row, col).Text; }
  void setCellText(int row, int col, const QString& value);
  int CellAlignment(int row, int col) const { return cellAt(row, col).Alignment; }
  void setCellAlignment(int row, int col, int value);
  std::uint32_t CellBackColor(int row, int col) const;
  void setCellBackColor(int row, int col, std::uint32_t color);
  std::uint32_t CellForeColor(int row, int col) const;
  void setCellForeColor(int row, int col, std::uint32_t color);
  bool CellChecked(int row, int col) const { return cellFlag(row, col, FlagChecked); }
  void setCellChecked(int row, int col, bool value) { setCellFlag(row, col, FlagChecked, value); }
  bool CellFontBold(int row, int col) const { return cellFlag(row, col, FlagBold); }
  void setCellFontBold(int row, int col, bool value) { setCellFlag(row, col, FlagBold, value); }
  bool CellFontItalic(int row, int col) const { return cellFlag(row, col, FlagItalic); }
  void setCellFontItalic(int row, int col, bool value) { setCellFlag(row, col, FlagItalic, value); }
  bool CellFontUnderline(int row, int col) const { return cellFlag(row, col, FlagUnderline); }
  void setCellFontUnderline(int row, int col, bool value) { setCellFlag(row, col, FlagUnderline, value); }
  int CellProgressValue(int row, int col) const;
  void setCellProgressValue(int row, int col, int value);

  // The current cell; -1 means none. Returns whether anything changed
  // (and then raises rowColChanged).
  int Row() const { return row_; }
  int Col() const { return col_; }
  bool SetRowCol(int row, int col);
  // Moves the current row without telling anyone, as a sort keeps its item.
  void placeRow(int row) { row_ = row; }

  int CacheIncrement() const { return cacheIncrement_; }
  void setCacheIncrement(int value) { cacheIncrement_ = value < 0 ? 1 : value; }

  // The height in pixels of the rows added next: 16 while no minimum is set.
  std::int32_t RowHeight() const;

  // The colours and row height that new cells and items take.
  std::uint32_t backColor = 0;
  std::uint32_t foreColor = 0;
  std::int32_t rowHeightMin = 0;

  // Sorting and searching state (grid_sort.cpp, grid_find.cpp).
  int SortColumn = -1;
  int SubSortColumn = -1;
  bool multiSelect = false;

  // Tables, read by painting, sorting and the tests.
  const std::vector<GridColumn>& Columns() const { return columns_; }
  const std::vector<GridItem>& Items() const { return items_; }
  const std::vector<std::int32_t>& RowOrder() const { return rowOrder_; }
  const std::vector<GridColorPair>& ColorPairs() const { return colorPairs_; }
  int LastItem() const { return lastItem_; }
  int capacity() const { return static_cast<int>(items_.size()) - 1; }

  // Checked access for the other parts of the grid: error 9 outside the tables.
  GridColumn& column(int index);
  const GridColumn& column(int index) const;
  GridItem& itemAt(int row);
  const GridItem& itemAt(int row) const;
  GridCell& cellAt(int row, int col);
  const GridCell& cellAt(int row, int col) const;
  std::vector<std::int32_t>& rowOrder() { return rowOrder_; }
  // Replaces the column table by `upperBound` + 1 empty columns; items
  // keep their cells and get empty ones for columns they lack.
  void resetColumns(int upperBound);

  // A 16-bit field's value; error 6 beyond its range.
  static std::int16_t to16(int value);

 private:
  int countFlag(std::uint16_t flag) const;
  bool cellFlag(int row, int col, std::uint16_t flag) const { return HasFlag(cellAt(row, col).State, flag); }
  void setCellFlag(int row, int col, std::uint16_t flag, bool value);
  void SetCellColor(int slot, int col, int which, std::uint32_t color);
  void addCells(int slot);
  void fillMissingCells();
  void resize(int capacity);
  void notify(const std::function<void()>& hook) const {
    if (hook) hook();
  }

  std::vector<GridColumn> columns_;
  std::vector<GridItem> items_;
  std::vector<std::int32_t> rowOrder_;
  std::vector<GridColorPair> colorPairs_;
  int lastItem_ = -1;
  int row_ = -1;
  int col_ = -1;
  int cacheIncrement_ = 10;
};

}  // namespace qm::indexer
