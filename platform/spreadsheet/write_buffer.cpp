#include "platform/spreadsheet/write_buffer.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

namespace qm::platform {
namespace {

// A row's run of adjacent columns, from `first` to `last` of the sorted cells.
struct Run {
  int row;
  int firstColumn;
  int lastColumn;
  std::size_t first;
};

}  // namespace

void WriteBuffer::add(const CellPosition& cell, SheetValue value) {
  writes_.push_back({cell, writes_.size(), std::move(value)});
}

std::vector<CellBlock> WriteBuffer::takeBlocks() {
  auto writes = std::move(writes_);
  writes_.clear();
  // By cell, and of the writes to one cell the last one last.
  std::sort(writes.begin(), writes.end(), [](const Write& a, const Write& b) {
    return std::tie(a.cell.sheet, a.cell.row, a.cell.column, a.order) <
           std::tie(b.cell.sheet, b.cell.row, b.cell.column, b.order);
  });
  std::vector<Write> cells;
  cells.reserve(writes.size());
  for (std::size_t i = 0; i < writes.size(); ++i) {
    if (i + 1 < writes.size() && writes[i + 1].cell == writes[i].cell) continue;
    cells.push_back(std::move(writes[i]));
  }

  std::vector<CellBlock> blocks;
  // Blocks that the next row may extend, by their column span.
  std::map<std::pair<int, int>, std::size_t> open;
  std::map<std::pair<int, int>, std::size_t> next;
  int sheet = 0;
  int row = 0;
  for (std::size_t i = 0; i < cells.size();) {
    Run run{cells[i].cell.row, cells[i].cell.column, cells[i].cell.column, i};
    std::size_t end = i + 1;
    while (end < cells.size() && cells[end].cell.sheet == cells[i].cell.sheet &&
           cells[end].cell.row == run.row && cells[end].cell.column == run.lastColumn + 1) {
      ++run.lastColumn;
      ++end;
    }
    if (cells[i].cell.sheet != sheet || run.row != row) {
      // A new row: only blocks that reached the row above may grow into it.
      if (cells[i].cell.sheet != sheet || run.row != row + 1) next.clear();
      open = std::move(next);
      next.clear();
      sheet = cells[i].cell.sheet;
      row = run.row;
    }
    const auto span = std::pair{run.firstColumn, run.lastColumn};
    const auto grow = open.find(span);
    std::size_t index;
    if (grow != open.end()) {
      index = grow->second;
      ++blocks[index].rows;
    } else {
      index = blocks.size();
      blocks.push_back({sheet, run.row, run.firstColumn, 1, run.lastColumn - run.firstColumn + 1, {}});
    }
    for (std::size_t k = i; k < end; ++k) blocks[index].values.push_back(std::move(cells[k].value));
    next[span] = index;
    i = end;
  }
  return blocks;
}

}  // namespace qm::platform
