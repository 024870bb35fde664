// The column format text.
#include "indexer/grid/grid_format_string.h"

#include <gtest/gtest.h>

#include "indexer/grid/tests/grid_test_rows.h"

namespace qm::indexer {
namespace {

// Collects every column heading, reading Cols() as the last column index, so that
// applyFormatString's effect on the column set can be compared as one list. The tests cover
// alignment prefixes, widths converted to pixels, empty fields, how existing columns are kept or
// recreated, and empty text.
QStringList headings(const GridModel& grid) {
  QStringList texts;
  for (int c = 0; c <= grid.Cols(); ++c) texts << grid.ColHeading(c);
  return texts;
}

TEST(GridFormatString, PrefixesAlignHeadings) {
  GridModel grid;
  // At 15 twips per pixel, the default width of 1000 becomes 66.7 pixels, stored as 67.
  grid.toPixels = [](double twips) { return twips / 15; };
  applyFormatString(grid, "<Name|^Size|>Date");
  EXPECT_EQ(QStringList({"Name", "Size", "Date"}), headings(grid));
  for (int c = 0; c < 3; ++c) {
    // The prefixes give alignments 4, 5 and 6 in column order.
    EXPECT_EQ(4 + c, grid.ColAlignment(c));
    EXPECT_EQ(1000.f, grid.ColWidth(c));
    EXPECT_EQ(67, grid.Columns()[static_cast<std::size_t>(c)].WidthPx);
    EXPECT_TRUE(grid.ColVisible(c));
  }
  // Empty fields give empty headings.
  applyFormatString(grid, "A||^");
  EXPECT_EQ(QStringList({"A", "", ""}), headings(grid));
  EXPECT_EQ(4, grid.ColAlignment(0));  // unprefixed: alignment kept
  EXPECT_EQ(5, grid.ColAlignment(2));
}

TEST(GridFormatString, FewerFieldsKeepLaterColumnsAndMoreRecreate) {
  GridModel grid;
  grid.AddColumn("one", 0, 4, ColTypeNumber);
  grid.AddColumn("two", 0, 6, ColTypeDate);
  applyFormatString(grid, "first");
  EXPECT_EQ(QStringList({"first", "two"}), headings(grid));
  EXPECT_EQ(ColTypeNumber, grid.ColType(0));
  grid.setColTag(0, "tag");
  // With more fields than columns, the columns are recreated as text columns with no tag, and
  // column 1 gets alignment 0.
  applyFormatString(grid, "x|y|z");
  EXPECT_EQ(ColTypeText, grid.ColType(0));
  EXPECT_EQ(QString(), grid.ColTag(0));
  EXPECT_EQ(0, grid.ColAlignment(1));
}

TEST(GridFormatString, EmptyTextLeavesOneEmptyColumnAndNoItems) {
  GridModel grid;
  fillGrid(grid, 3, {"a\tb\tc"});
  // Empty text leaves one column with an empty heading and removes all items.
  applyFormatString(grid, "");
  EXPECT_EQ(0, grid.Cols());
  EXPECT_EQ(0, grid.ItemCount());
  EXPECT_EQ(QString(), grid.ColHeading(0));
}

}  // namespace
}  // namespace qm::indexer
