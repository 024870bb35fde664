/*
 * Moves every item of a grid down by the number of new widgets, keeping each item's span, and puts
 * the widgets at the top, one per row, each across all columns.
 */
#include "app/controls/dialogs/dialog_rows.h"

#include <vector>

namespace qm::controls {

void insertRowsAbove(QGridLayout& grid, const QList<QWidget*>& widgets) {
  struct Placed {
    QLayoutItem* item;
    int row, column, rows, columns;
  };
  std::vector<Placed> placed;
  const int columns = grid.columnCount();
  while (grid.count() > 0) {
    Placed p{};
    // The position is read before takeAt, because the taken item no longer has a place in the
    // grid.
    grid.getItemPosition(0, &p.row, &p.column, &p.rows, &p.columns);
    p.item = grid.takeAt(0);
    placed.push_back(p);
  }
  const auto added = static_cast<int>(widgets.size());
  for (const Placed& p : placed) grid.addItem(p.item, p.row + added, p.column, p.rows, p.columns);
  for (int row = 0; row < added; ++row) grid.addWidget(widgets[row], row, 0, 1, columns);
}

}  // namespace qm::controls
