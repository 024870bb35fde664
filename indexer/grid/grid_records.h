// The records of the grid's tables: columns, stored items, their cells and
// the colour pairs the cells share.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>

namespace qm::indexer {

// Column types (`DataType`).
constexpr int ColTypeText = 0;
constexpr int ColTypeNumber = 1;
constexpr int ColTypeDate = 2;
constexpr int ColTypeCheckBox = 3;
constexpr int ColTypeProgress = 4;
constexpr int ColTypeCustom = 5;

// Bits of an item's `Flags` and of a cell's `State`.
constexpr std::uint16_t FlagChecked = 2;
constexpr std::uint16_t FlagSelected = 4;
constexpr std::uint16_t FlagBold = 8;
constexpr std::uint16_t FlagItalic = 16;
constexpr std::uint16_t FlagUnderline = 32;

// Left, vertically centred: the alignment of a new column.
constexpr int kDefaultAlignment = 4;
// Placement flags of a bound editor: all four edges follow the cell.
constexpr int kDefaultMoveControl = 15;

inline bool HasFlag(std::uint16_t word, std::uint16_t mask) { return (word & mask) != 0; }
inline void SetFlag(std::uint16_t& word, std::uint16_t mask, bool on) {
  word = on ? static_cast<std::uint16_t>(word | mask) : static_cast<std::uint16_t>(word & ~mask);
}

struct GridColumn {
  QPointer<QObject> BoundControl;
  float Width = 0;
  std::int16_t Alignment = 0;
  std::int32_t SortType = 0;
  std::int16_t DataType = 0;
  std::int32_t WidthPx = 0;
  std::int32_t Left = 0;
  std::int16_t MoveControl = 0;
  bool Visible = false;
  QString Heading;
  QString Format;
  QString Tag;
};

struct GridCell {
  std::int16_t Alignment = 0;
  std::int16_t ColorPair = -1;
  // Flag bits, or the progress value 0 to 100 in a progress column.
  std::uint16_t State = 0;
  QString Text;
};

struct GridItem {
  std::int32_t Height = 0;
  // >= 0 an image index (0 none); < 0 the negated index of an image chosen by key.
  std::int32_t Image = 0;
  std::int32_t ItemData = 0;
  std::uint16_t Flags = 0;
  QString Tag;
  QList<GridCell> Cells;
};

struct GridColorPair {
  std::uint32_t BackColor = 0;
  std::uint32_t ForeColor = 0;
  std::int16_t RefCount = 0;
};

}  // namespace qm::indexer
