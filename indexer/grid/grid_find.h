// Finding a row by the text of one of its cells.
#pragma once

#include <QString>

#include "indexer/grid/grid_model.h"

namespace qm::indexer {

// Search modes of FindItem.
constexpr int FindExact = 0;
constexpr int FindAtOrAfter = 1;
constexpr int FindLike = 2;
constexpr int FindTypeAhead = 4;

// The first display row whose cell in `column` passes the mode's test, -1
// when none does or the text is empty or the column below 0. Exact, at or
// after (code order), like "<text>*" (? * # [list] [!list]), or type-ahead
// (same first character and at or after). Without matchCase both sides are
// upper-cased by the system locale.
int FindItem(const GridModel& model, const QString& searchText, int column, int mode, bool matchCase);

}  // namespace qm::indexer
