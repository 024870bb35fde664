// The column format applied to cell texts when they are drawn: number
// patterns (0 # . , %), the named number and date formats, and date
// patterns of d, m, y, h, n and s. A text that is not a number or a date
// for its pattern, and any other pattern, is drawn unchanged.
#pragma once

#include <QString>

namespace qm::indexer {

QString formatCellText(const QString& text, const QString& format);

}  // namespace qm::indexer
