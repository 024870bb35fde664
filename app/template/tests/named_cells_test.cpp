/*
 * Tests the three cell writers of a running ExcelSession against a fake office.
 * fkt_excelinsertname fills every matching name and clears its comments. fkt_excelfindname picks
 * the anchor of a key, and fkt_excelinsertfest writes at offsets from an anchor. Each test opens a
 * workbook through open(), calls the writers and checks the workbook that saved() stores. Refused
 * writes gather in ExcelSession::refusedwrite, and a lost office must end all further calls with a
 * single status line.
 */
#include "app/template/named_cells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "app/engine/tests/recording_run_page.h"
#include "app/services/program/tests/test_context.h"
#include "platform/spreadsheet/fake_spreadsheet.h"

namespace qm::templates {
namespace {

using platform::CellRange;
using platform::DefinedName;
using platform::FakeWorkbook;
using platform::SheetValue;

constexpr const char* kPath = "/reports/target.xlsx";

DefinedName cellName(const std::string& name, int sheet, int row, int column, int scope = 0) {
  return {name, scope, CellRange{sheet, row, column, row, column}};
}

FakeWorkbook bookWith(int sheets, std::vector<DefinedName> names) {
  FakeWorkbook book;
  // The default sheets are cleared first so that `sheets` is the exact count, numbered from 1.
  book.sheets.clear();
  for (int sheet = 1; sheet <= sheets; ++sheet) book.sheets.push_back({"Sheet" + std::to_string(sheet)});
  book.names = std::move(names);
  return book;
}

class NamedCellsTest : public ::testing::Test {
 protected:
  NamedCellsTest() {
    context->runtime.runpageactive = true;
    context->runtime.runform = &page;
  }

  void open(FakeWorkbook book) {
    office.files[kPath] = std::move(book);
    // The session is set by hand and marked running, as a template step would leave it, so the
    // writers meet an open workbook.
    excel.excelapp = office.start().session;
    ASSERT_TRUE(excel.excelapp->open(kPath, platform::OpenAs::Workbook, platform::Macros::Off).ok());
    excel.excelrunning = true;
  }

  const FakeWorkbook& saved() {
    EXPECT_TRUE(excel.excelapp->save().ok());
    return office.files.at(kPath);
  }

  services::TestContext context;
  engine::testing::RecordingRunPage page;
  platform::FakeSpreadsheetOffice office;
  ExcelSession excel{*context};
};

TEST_F(NamedCellsTest, InsertNameFillsEveryNameEndingWithTheKeyOnAnySheet) {
  // Matched names here are the plain name, qmk1StartTime and Report_STARTTIME in any case, and the
  // qmk2 range on the hidden sheet 2. qmk1alstarttime also ends in starttime but stays empty.
  auto book = bookWith(2, {cellName("starttime", 1, 1, 1), cellName("qmk1StartTime", 1, 2, 1),
                           cellName("qmk1alstarttime", 1, 3, 1), cellName("Report_STARTTIME", 2, 1, 1, 2),
                           {"qmk2starttime", 0, CellRange{2, 5, 2, 6, 3}}});
  book.sheets[1].visible = false;
  // One comment on a plain cell and one on a range corner; both must go.
  book.comments = {{1, 1, 1}, {2, 6, 3}};
  open(std::move(book));

  EXPECT_TRUE(fkt_excelinsertname(excel, "starttime", SheetValue{std::string("24.05.2024")}));

  const auto& result = saved();
  const SheetValue text{std::string("24.05.2024")};
  EXPECT_EQ(result.cell(1, 1, 1), text);
  EXPECT_EQ(result.cell(1, 2, 1), text);
  EXPECT_EQ(result.cell(1, 3, 1), SheetValue{});
  EXPECT_EQ(result.cell(2, 1, 1), text);
  // Every cell of the two-by-two range on the hidden sheet receives the value.
  for (int row : {5, 6}) {
    for (int column : {2, 3}) EXPECT_EQ(result.cell(2, row, column), text) << row << "/" << column;
  }
  EXPECT_TRUE(result.comments.empty());
  EXPECT_TRUE(excel.refusedwrite.empty());
}

// The key's cells go to the office as one block before their comments go:
// the office's refusal of the block is a refused write, and the calls grow
// with the names, not with their cells.
TEST_F(NamedCellsTest, InsertNameSendsTheKeysCellsOnceThenClearsEachNamesComments) {
  office.gatherWrites = true;
  // The office refuses the write to qmk2serialno, while the 20-by-3 range on sheet 1 is still
  // written.
  office.refusedNames = {"qmk2serialno"};
  auto book = bookWith(2, {{"serialno", 0, CellRange{1, 1, 1, 20, 3}}, cellName("qmk2serialno", 2, 4, 4)});
  book.comments = {{1, 20, 3}, {2, 4, 4}};
  open(std::move(book));
  const auto before = office.log.size();

  EXPECT_TRUE(fkt_excelinsertname(excel, "serialno", SheetValue{7.0}));

  std::vector<std::string> calls;
  // Write calls are dropped from the log, leaving the one names call and one flush for all the
  // cells. Then come one comment removal per name over its full range.
  std::copy_if(office.log.begin() + before, office.log.end(), std::back_inserter(calls),
               [](const std::string& call) { return !call.starts_with("write "); });
  EXPECT_EQ(calls, (std::vector<std::string>{"names", "flush", "remove comments 1 1 1 20 3",
                                             "remove comments 2 4 4 4 4"}));
  // The refused name is recorded and the office stays running; the refused cell stays empty but
  // loses its comment.
  EXPECT_NE(excel.refusedwrite.find("qmk2serialno"), std::string::npos);
  EXPECT_TRUE(excel.running());
  const auto& result = saved();
  EXPECT_EQ(result.cell(1, 20, 3), SheetValue{7.0});
  EXPECT_EQ(result.cell(2, 4, 4), SheetValue{});
  EXPECT_TRUE(result.comments.empty());
}

TEST_F(NamedCellsTest, FindNamePrefersTheLowestVisibleSheetAnchor) {
  struct Case {
    const char* what;
    FakeWorkbook book;
    std::int32_t row, column, sheet;
  };
  auto hidden = bookWith(3, {cellName("qmk2measdate", 2, 4, 4), cellName("qmk3measdate", 3, 6, 6)});
  hidden.sheets[1].visible = false;
  std::vector<Case> cases;
  // A qmkN name wins only when N is its sheet's own number, and only on the lowest visible sheet
  // that has one. Without a winner the plain name's cell is used.
  cases.push_back({"plain", bookWith(2, {cellName("MEASDATE", 1, 8, 1)}), 8, 1, 1});
  cases.push_back({"sheet anchor wins",
                   bookWith(2, {cellName("measdate", 1, 8, 1), cellName("qmk2measdate", 2, 3, 5, 2)}), 3, 5, 2});
  // qmk2measdate on sheet 1 does not count. With nothing else the row and column keep their inputs
  // 99 and 98 and the sheet comes back as -1.
  cases.push_back({"qmk2 name on sheet 1", bookWith(2, {cellName("qmk2measdate", 1, 3, 5)}), 99, 98, -1});
  cases.push_back({"hidden sheet passed over", std::move(hidden), 6, 6, 3});
  cases.push_back({"sheet 12", bookWith(12, {cellName("qmk12measdate", 12, 9, 2)}), 9, 2, 12});
  // A range anchors at its top-left cell, row 5, column 2.
  cases.push_back({"range: its top-left", bookWith(1, {{"qmk1measdate", 0, CellRange{1, 5, 2, 9, 3}}}), 5, 2, 1});
  cases.push_back({"nowhere", bookWith(2, {cellName("meastime", 1, 8, 2)}), 99, 98, -1});
  for (auto& item : cases) {
    open(std::move(item.book));
    std::int32_t row = 99, column = 98, sheet = 0;
    // The call returns true even for the "nowhere" case; a miss shows only in sheet -1.
    EXPECT_TRUE(fkt_excelfindname(excel, "measdate", row, column, sheet)) << item.what;
    EXPECT_EQ(row, item.row) << item.what;
    EXPECT_EQ(column, item.column) << item.what;
    EXPECT_EQ(sheet, item.sheet) << item.what;
  }
}

TEST_F(NamedCellsTest, FindNameClearsThePlainAnchorsCommentAndTheWinnersOnly) {
  auto book = bookWith(3, {cellName("measdate", 1, 8, 1), cellName("qmk2measdate", 2, 3, 5),
                           cellName("qmk3measdate", 3, 4, 4)});
  book.comments = {{1, 8, 1}, {2, 3, 5}, {3, 4, 4}};
  open(std::move(book));

  std::int32_t row = 0, column = 0, sheet = 0;
  EXPECT_TRUE(fkt_excelfindname(excel, "measdate", row, column, sheet));
  EXPECT_EQ(sheet, 2);
  // The sheet anchor that does not win keeps its comment.
  EXPECT_EQ(saved().comments, (decltype(FakeWorkbook::comments){{3, 4, 4}}));
}

TEST_F(NamedCellsTest, InsertFestWritesAtTheOffsetsOfTheAnchor) {
  auto book = bookWith(2, {});
  book.sheets[1].visible = false;
  open(std::move(book));
  const SheetValue value{12.5};

  // Traced offsets from the anchor at row 8, column 2: row offset 1 with column offset 1 writes
  // row 8, column 3. Row offset 3 with column offset 0 writes row 10, column 2. Row offset 0
  // writes the anchor itself whatever the column offset.
  EXPECT_TRUE(fkt_excelinsertfest(excel, 8, 2, value, 0, 7, 1));   // the anchor itself
  EXPECT_TRUE(fkt_excelinsertfest(excel, 8, 2, value, 1, 1, 1));   // its own row
  EXPECT_TRUE(fkt_excelinsertfest(excel, 8, 2, value, 3, 0, 1));   // two rows below
  // Row 0 is no anchor. Sheets -1, hidden 2 and missing 3 are refused too, and so is a row that
  // would overflow a 32-bit int. None of these reaches the office, so refusedwrite stays empty.
  EXPECT_FALSE(fkt_excelinsertfest(excel, 0, 2, value, 0, 0, 1));  // no anchor
  EXPECT_FALSE(fkt_excelinsertfest(excel, 8, 2, value, 0, 0, -1));
  EXPECT_FALSE(fkt_excelinsertfest(excel, 8, 2, value, 0, 0, 2));  // hidden
  EXPECT_FALSE(fkt_excelinsertfest(excel, 8, 2, value, 0, 0, 3));  // no such sheet
  EXPECT_FALSE(fkt_excelinsertfest(excel, 2147483647, 2, value, 5, 0, 1));
  EXPECT_TRUE(excel.refusedwrite.empty());

  // Row 1048576 plus two rows passes the local checks but lands past the sheet's last row. The
  // office refuses it, which is recorded without ending the session.
  EXPECT_FALSE(fkt_excelinsertfest(excel, 1048576, 2, value, 2, 0, 1));  // beyond the sheet
  EXPECT_FALSE(excel.refusedwrite.empty());
  EXPECT_TRUE(excel.running());

  const auto& result = saved();
  EXPECT_EQ(result.cell(1, 8, 2), value);
  EXPECT_EQ(result.cell(1, 8, 3), value);
  EXPECT_EQ(result.cell(1, 10, 2), value);
  // Only the three accepted writes exist.
  EXPECT_EQ(result.cells.size(), 3u);
}

TEST_F(NamedCellsTest, ALostOfficeGivesOneStatusLineAndNoFurtherCalls) {
  open(bookWith(2, {cellName("serialno", 1, 1, 2), cellName("qmk2measdate", 2, 8, 1)}));
  // Setting loseAfter to the calls made so far loses the office on the very next call.
  office.loseAfter = office.calls;

  EXPECT_FALSE(fkt_excelinsertname(excel, "serialno", SheetValue{std::string("A1")}));
  const auto calls = office.log.size();
  std::int32_t row = 0, column = 0, sheet = 0;
  EXPECT_FALSE(fkt_excelfindname(excel, "measdate", row, column, sheet));
  // After the loss fkt_excelfindname still reports sheet -1, and the later calls fail without
  // touching the office.
  EXPECT_EQ(sheet, -1);
  EXPECT_FALSE(fkt_excelinsertfest(excel, 8, 1, SheetValue{1.0}, 2, 0, 2));
  EXPECT_FALSE(fkt_excelinsertname(excel, "serialno", SheetValue{}));

  EXPECT_FALSE(excel.excelrunning);
  EXPECT_EQ(office.log.size(), calls);
  // Only the first failure prints a status line, naming the key it was writing.
  EXPECT_EQ(page.lines, (std::vector<std::string>{"serialno the office has gone"}));
}

}  // namespace
}  // namespace qm::templates
