// The stored text that defines the columns: headings separated by "|",
// each optionally led by "<" (left), "^" (centred) or ">" (right).
#pragma once

#include <QString>

#include "indexer/grid/grid_model.h"

namespace qm::indexer {

// Applies the text to the columns: an empty text leaves one empty column
// and no items; more fields than columns re-create the column table. Every
// column named gets 1000 scale units of width and is shown.
void applyFormatString(GridModel& model, const QString& text);

}  // namespace qm::indexer
