// Cell writes gathered so that each rectangle of written cells can go to the
// office in one call: a call per cell costs a round trip each.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/spreadsheet/spreadsheet_session.h"

namespace qm::platform {

// A rectangle of cells, its values row by row.
struct CellBlock {
  int sheet = 1;
  int firstRow = 1;
  int firstColumn = 1;
  int rows = 0;
  int columns = 0;
  std::vector<SheetValue> values;
};

class WriteBuffer {
 public:
  void add(const CellPosition& cell, SheetValue value);
  bool empty() const { return writes_.empty(); }

  // The written cells as rectangles that hold written cells only, each with
  // the last value written to it, so that sending them in any order equals
  // the writes in their order. The buffer is empty afterwards.
  std::vector<CellBlock> takeBlocks();

 private:
  struct Write {
    CellPosition cell;
    std::size_t order;
    SheetValue value;
  };
  std::vector<Write> writes_;
};

}  // namespace qm::platform
