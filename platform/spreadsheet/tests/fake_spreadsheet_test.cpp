/*
 * Drives the fake office only through the SpreadsheetSession interface. The fixture stores a
 * two-sheet .xls workbook in the fake office's files and starts a session. The tests then check
 * filling, naming, macros, saving, sheet limits, template opening, scripted refusals, loss of the
 * office and gathered writes. The fake office's own fields (refusedNames, refusedMacros,
 * loseAfter, calls, gatherWrites, startFailure, log) are set before or between session calls to
 * script failures. What close leaves behind is read back from office.files.
 */
#include "platform/spreadsheet/fake_spreadsheet.h"

#include <gtest/gtest.h>

namespace qm::platform {
namespace {

FakeWorkbook twoSheetBook() {
  FakeWorkbook book;
  book.sheets = {{"Data"}, {"Hidden", false}};
  // serialno is a workbook name (scope 0) on B1 of sheet 1. The other name is sheet 2's own and
  // denotes its A8, so names() must list serialno first.
  book.names = {{"serialno", 0, {1, 1, 2, 1, 2}}, {"qmk2measdate", 2, {2, 8, 1, 8, 1}}};
  book.comments = {{1, 1, 2}};
  // The macro writes straight into the fake's cells, so a later read of A1 on sheet 1 shows
  // whether runMacro reached it.
  book.macros["Quillmark"] = [](FakeWorkbook& workbook) { workbook.cells[{1, 1, 1}] = std::string("ran"); };
  return book;
}

class FakeSpreadsheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The file is registered before start so that open finds it; without a session the test stops
    // with the office's error.
    office.files["/t/book.xls"] = twoSheetBook();
    auto started = office.start();
    ASSERT_TRUE(started.session) << started.error;
    session = std::move(started.session);
  }

  FakeSpreadsheetOffice office;
  std::unique_ptr<SpreadsheetSession> session;
};

TEST_F(FakeSpreadsheetTest, WorkbookIsFilledAndStoredThroughTheSession) {
  ASSERT_TRUE(session->open("/t/book.xls", OpenAs::Workbook, Macros::On).ok());
  const auto names = session->names();
  ASSERT_TRUE(names.ok());
  EXPECT_EQ(twoSheetBook().names, names.value);
  ASSERT_TRUE(session->addName("extra", {1, 3, 3, 3, 3}).ok());
  // addName refuses a name equal to an existing one in any letter case.
  EXPECT_EQ(CallStatus::Refused, session->addName("EXTRA", {1, 4, 4, 4, 4}).status) << "names ignore case";
  // Index 1 means the new name comes after serialno but before sheet 2's own name.
  EXPECT_EQ("extra", session->names().value[1].name) << "workbook names come before the sheets' own";

  // A text that starts with = is stored as text, and the stored file below shows it unchanged.
  EXPECT_TRUE(session->write({1, 1, 2}, std::string("=1+1")).ok());
  EXPECT_TRUE(session->write({2, 8, 1}, 12.5).ok());
  EXPECT_TRUE(session->removeComment({1, 1, 2}).ok());
  EXPECT_TRUE(session->removeComment({1, 9, 9}).ok()) << "a cell without a comment";
  EXPECT_TRUE(session->runMacro("QUILLMARK").ok());
  EXPECT_EQ(CallStatus::Refused, session->runMacro("Missing").status);
  EXPECT_EQ(SheetValue(std::string("ran")), session->read({1, 1, 1}).value);
  // The save puts the book into office.files. The clearing write after it is dropped by close,
  // which never saves, so the stored B1 keeps =1+1.
  EXPECT_TRUE(session->save().ok());
  EXPECT_TRUE(session->write({1, 1, 2}, SheetValue{}).ok());
  EXPECT_TRUE(session->close().ok());

  const auto& stored = office.files["/t/book.xls"];
  EXPECT_EQ(SheetValue(std::string("=1+1")), stored.cell(1, 1, 2)) << "the clearing write came after the save";
  EXPECT_EQ(SheetValue(12.5), stored.cell(2, 8, 1));
  EXPECT_TRUE(stored.comments.empty());
  // After close, calls that need a workbook are refused, not answered Lost.
  EXPECT_EQ(CallStatus::Refused, session->sheetCount().result.status) << "no workbook after close";
}

TEST_F(FakeSpreadsheetTest, HiddenSheetsAndSheetLimitsAreRefused) {
  ASSERT_TRUE(session->open("/t/book.xls", OpenAs::Workbook, Macros::Off).ok());
  EXPECT_EQ(2, session->sheetCount().value);
  EXPECT_FALSE(session->sheetVisible(2).value);
  EXPECT_EQ(CallStatus::Refused, session->activateSheet(2).status);
  EXPECT_TRUE(session->activateSheet(1).ok());
  EXPECT_EQ(CallStatus::Refused, session->activateSheet(3).status);
  // An .xls sheet ends at 65,536 rows (sheetSizeOf), so row 65,537 is refused.
  EXPECT_EQ(CallStatus::Refused, session->write({1, 65'537, 1}, 1.0).status) << ".xls rows end at 65,536";
  EXPECT_EQ(CallStatus::Refused, session->runMacro("Quillmark").status) << "macros are off";
  // .xlsb is refused and .xlsx is stored. Storing as .xlsx makes the larger sheet size the
  // workbook's own, so the same write now passes.
  EXPECT_EQ(CallStatus::Refused, session->storeAs("/t/out.xlsb").status);
  EXPECT_TRUE(session->storeAs("/t/out.xlsx").ok());
  EXPECT_TRUE(session->write({1, 65'537, 1}, 1.0).ok()) << "now an .xlsx";
  EXPECT_FALSE(session->lost());
}

TEST_F(FakeSpreadsheetTest, TemplateOpensUntitled) {
  ASSERT_TRUE(session->open("/t/book.xls", OpenAs::Template, Macros::Off).ok());
  // A template opens untitled, so save is refused until storeAs gives it a file.
  EXPECT_EQ(CallStatus::Refused, session->save().status);
  EXPECT_TRUE(session->storeAs("/t/out.xls").ok());
  EXPECT_TRUE(session->save().ok());
}

TEST_F(FakeSpreadsheetTest, ScriptedFailures) {
  // Scripted refusals match regardless of case: SERIALNO refuses writes to B1 of sheet 1, the cell
  // serialno covers, and the lower-case macro entry refuses the mixed-case run.
  office.refusedNames = {"SERIALNO"};
  office.refusedMacros = {"quillmark"};
  ASSERT_TRUE(session->open("/t/book.xls", OpenAs::Workbook, Macros::On).ok());
  EXPECT_EQ(CallStatus::Refused, session->write({1, 1, 2}, 1.0).status) << "a cell of a refused name";
  EXPECT_EQ(CallStatus::Refused, session->runMacro("Quillmark").status);

  // With loseAfter one past the current count, the next write still passes and the one after finds
  // the office gone. From then on quit also answers Lost, yet it still reaches the log.
  office.loseAfter = office.calls + 1;
  EXPECT_TRUE(session->write({1, 5, 5}, 1.0).ok());
  EXPECT_EQ(CallStatus::Lost, session->write({1, 5, 6}, 1.0).status);
  EXPECT_TRUE(session->lost());
  EXPECT_EQ(CallStatus::Lost, session->quit().status);
  EXPECT_EQ("quit", office.log.back());

  // startFailure makes later start calls hand out no session, only the given error.
  office.startFailure = "no office installed";
  const auto refused = office.start();
  EXPECT_FALSE(refused.session);
  EXPECT_EQ("no office installed", refused.error);
}

TEST_F(FakeSpreadsheetTest, GatheredWritesAreRefusedByTheCallThatTakesThem) {
  // With gatherWrites the write to the refused cell answers Ok and is kept, while the sheet-size
  // check still happens at the write itself. removeComment takes the gathered writes and is
  // refused for B1; the write to C3 still went in and B1 stays empty.
  office.gatherWrites = true;
  office.refusedNames = {"SERIALNO"};
  ASSERT_TRUE(session->open("/t/book.xls", OpenAs::Workbook, Macros::Off).ok());
  EXPECT_TRUE(session->write({1, 1, 2}, 1.0).ok()) << "a cell of a refused name, kept for later";
  EXPECT_TRUE(session->write({1, 3, 3}, 2.0).ok());
  EXPECT_EQ(CallStatus::Refused, session->write({1, 65'537, 1}, 1.0).status) << "the sheet is checked at once";
  EXPECT_EQ(CallStatus::Refused, session->removeComment({1, 1, 2}).status);
  EXPECT_EQ(SheetValue(2.0), session->read({1, 3, 3}).value) << "the other write went in";
  EXPECT_EQ(SheetValue{}, session->read({1, 1, 2}).value);

  // flush hands the gathered write over at once, so the next read sees 3.0.
  EXPECT_TRUE(session->write({1, 4, 4}, 3.0).ok());
  EXPECT_TRUE(session->flush().ok());
  EXPECT_EQ(SheetValue(3.0), session->read({1, 4, 4}).value);
}

}  // namespace
}  // namespace qm::platform
