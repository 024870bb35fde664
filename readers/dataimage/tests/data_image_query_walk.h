// Asks a parsed image every query on a handful of indexes of each table and
// every column, checking only what holds for any image, damaged or not:
// the statuses, and that no run reports more than it was asked for. Shared
// by the damage sweep and the fuzz target.
#pragma once

#include "readers/dataimage/data_image_parser.h"

namespace qm::readers::dataimage::test {

// True when every answer was one the parser may give.
bool walkEveryQuery(const CDataImageParser& parser);

}  // namespace qm::readers::dataimage::test
