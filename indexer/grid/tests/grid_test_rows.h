// Builds grids of text rows for the model's tests.
#pragma once

#include <QString>
#include <QStringList>
#include <initializer_list>

#include "indexer/grid/grid_model.h"

namespace qm::indexer {

// A grid with `columns` text columns and one item per row, cells separated by tabs.
inline void fillGrid(GridModel& grid, int columns, std::initializer_list<const char*> rows) {
  for (int c = 0; c < columns; ++c) grid.AddColumn(QString("c%1").arg(c));
  for (const char* row : rows) grid.AddItem(QString::fromUtf8(row));
}

// The texts of one column in display order.
inline QStringList columnTexts(const GridModel& grid, int col) {
  QStringList texts;
  for (int row = 0; row < grid.ItemCount(); ++row) texts << grid.CellText(row, col);
  return texts;
}

}  // namespace qm::indexer
