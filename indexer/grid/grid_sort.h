// Sorting the grid: permutes only the display order, by one column and,
// inside runs of equal texts of that column, by a second one.
#pragma once

#include "indexer/grid/grid_model.h"

namespace qm::indexer {

// The column given (or -1 to keep the current one) becomes the sort column
// with the direction given (0 descending, 1 ascending, -1 toggles); the same
// for the sub-sort column. The current row keeps its item. Every key is read
// before a row moves: a date column holding a text that is no date fails
// with error 13 and changes nothing; a bad column fails with 9.
void Sort(GridModel& model, int sort = -1, int sortType = -1, int subSort = -1, int subSortType = -1);

// Sorts display rows lo to hi (both included) by one column; `ascending`
// is a direction as the columns keep it (0 descending).
void SortRange(GridModel& model, int lo, int hi, int column, int ascending);

// Sorts every run of rows with equal texts in the sort column by the
// sub-sort column; nothing when there is none.
void SubSortRuns(GridModel& model);

}  // namespace qm::indexer
