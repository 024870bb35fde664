/*
 * Checks that WriteBuffer turns cell writes into CellBlock rectangles. cellsOf expands blocks back
 * into one map of cells. It fails on a block whose value count is not rows × columns, or on a cell
 * covered by two blocks. This lets a test compare the blocks with the last value written to each
 * cell.
 */
#include "platform/spreadsheet/write_buffer.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <tuple>

namespace qm::platform {
namespace {

using Cells = std::map<std::tuple<int, int, int>, SheetValue>;

Cells cellsOf(const std::vector<CellBlock>& blocks) {
  Cells cells;
  for (const auto& block : blocks) {
    EXPECT_EQ(static_cast<std::size_t>(block.rows * block.columns), block.values.size());
    for (int r = 0; r < block.rows; ++r) {
      for (int c = 0; c < block.columns; ++c) {
        const auto key = std::tuple{block.sheet, block.firstRow + r, block.firstColumn + c};
        EXPECT_FALSE(cells.contains(key)) << "a cell in two blocks";
        // Values run row by row: cell (r, c) of a block sits at index r × columns + c.
        cells[key] = block.values[static_cast<std::size_t>(r * block.columns + c)];
      }
    }
  }
  return cells;
}

TEST(WriteBufferTest, ColumnsAndTablesBecomeOneBlockEach) {
  WriteBuffer buffer;
  // Each row writes columns 1 and 2, so rows 8 to 1007 become one 1000 × 2 block. The ten column-4
  // cells of sheet 2 become a separate 10 × 1 block.
  for (int row = 8; row < 1008; ++row) {
    buffer.add({1, row, 1}, std::string("t"));
    buffer.add({1, row, 2}, double(row));
  }
  for (int row = 8; row < 18; ++row) buffer.add({2, row, 4}, 1.0);
  const auto blocks = buffer.takeBlocks();
  ASSERT_EQ(2u, blocks.size());
  EXPECT_EQ(std::tuple(1, 8, 1, 1000, 2), std::tuple(blocks[0].sheet, blocks[0].firstRow, blocks[0].firstColumn,
                                                      blocks[0].rows, blocks[0].columns));
  EXPECT_EQ(std::tuple(2, 8, 4, 10, 1), std::tuple(blocks[1].sheet, blocks[1].firstRow, blocks[1].firstColumn,
                                                    blocks[1].rows, blocks[1].columns));
  EXPECT_TRUE(buffer.empty());
}

TEST(WriteBufferTest, BlocksHoldTheLastWriteOfEveryCellAndNoOtherCell) {
  // Scattered writes with repeats, gaps, ragged rows and clears.
  std::mt19937 random(40);
  WriteBuffer buffer;
  Cells expected;
  // The fixed seed repeats the same writes on every run. Every third value is left empty, i.e. a
  // clear.
  for (int i = 0; i < 3000; ++i) {
    const CellPosition cell{1 + int(random() % 2), 1 + int(random() % 40), 1 + int(random() % 6)};
    SheetValue value;
    if (i % 3 == 0) value = double(i);
    if (i % 3 == 1) value = std::to_string(i);
    buffer.add(cell, value);
    expected[{cell.sheet, cell.row, cell.column}] = value;
  }
  const auto blocks = buffer.takeBlocks();
  EXPECT_EQ(expected, cellsOf(blocks));
  // 2 sheets × 40 rows × 6 columns give at most 480 distinct cells. Fewer blocks than half the
  // written cells shows that neighbours were merged.
  EXPECT_LT(blocks.size(), expected.size() / 2) << "neighbouring cells share blocks";
}

}  // namespace
}  // namespace qm::platform
