// Adds rows of the caller's widgets above everything in a dialog's grid.
#pragma once

#include <QGridLayout>
#include <QList>
#include <QWidget>

namespace qm::controls {

// `widgets` go in new rows at the top, one each, over all columns; the
// grid's own items move down.
void insertRowsAbove(QGridLayout& grid, const QList<QWidget*>& widgets);

}  // namespace qm::controls
