// The filter lists of the open and save dialogs ("description|pattern" pairs,
// patterns split by ";") as the dialog's name filters.
#pragma once

#include <QString>
#include <QStringList>

namespace qm::controls {

// One name filter per pair, its patterns matching in any letter case, since
// recorder files come both as ".VBD" and ".vbd"; "*.*" names every file, as
// it does where the lists come from. A trailing description without a
// pattern is dropped.
QStringList nameFiltersOf(const QString& filter);

}  // namespace qm::controls
