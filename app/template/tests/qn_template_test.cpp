#include "app/template/qn/qn_template.h"

#include <gtest/gtest.h>

#include "app/bindings/qn/tests/fake_qn_library.h"
#include "app/services/program/tests/test_context.h"
#include "platform/spreadsheet/fake_spreadsheet.h"

namespace qm::templates {
namespace {

using bindings::test::FakeQnFile;
using platform::CellRange;
using platform::DefinedName;
using platform::FakeWorkbook;
using platform::SheetValue;

constexpr char kSource[] = "/data/RUN3.qnd";
constexpr char kTarget[] = "/out/RUN3_AL_ML";
constexpr char kWorkbook[] = "/out/RUN3_AL_ML.xlsx";
constexpr std::int32_t k20101231 = 1'293'753'600;

DefinedName at(const std::string& name, int row, int column) { return {name, 0, CellRange{1, row, column, row, column}}; }

SheetValue text(const std::string& value) { return value; }
SheetValue number(double value) { return value; }

// One unit, one channel of 25 scans, two marks.
FakeQnFile recording() {
  FakeQnFile file;
  file.creator = 6;
  file.startReason = 2;
  file.stopReason = 4;
  file.startSeconds = k20101231;
  file.endSeconds = k20101231 + 24;
  bindings::test::FakeQnFifo fifo;
  fifo.dataCount = 25;
  file.units = {{"S1", {fifo}}};
  file.channels = {{}};
  file.marks = {{.kind = 4, .group = 3, .colour = 0xFF00, .text = "Start"}, {.kind = 1, .group = 1, .text = "End"}};
  return file;
}

class QNTemplateTest : public ::testing::Test {
 protected:
  QNTemplateTest() {
    context->options.alarminclusive = true;
    context->options.messageinclusive = true;
    FakeWorkbook book;
    book.names = {at("validdatacount", 1, 1), at("startingcond", 1, 2), at("dividingcond", 1, 3),
                  at("eventcount", 1, 4),     at("alarmcount", 1, 5),   at("alchannelno", 5, 1),
                  at("evmessage", 10, 1),     at("evtype", 10, 2),      at("evgroup", 10, 3),
                  at("evcolor", 10, 4)};
    office.files[kWorkbook] = book;
  }

  std::int16_t fill() {
    file.opens = file.closes = 0;
    engine::EngineContext engine(*context, bindings::test::fakeQnFunctions(file), {});
    ExcelSession excel(*context);
    excel.targetextension = ".xlsx";
    const std::int16_t result = fkt_QNconvertXLSTPLALML(engine, office, excel, kSource, kTarget, false);
    EXPECT_EQ(nullptr, excel.excelapp);
    // A refused open counts but leaves nothing to close.
    EXPECT_EQ(file.openStatus == 0 ? file.opens : 0, file.closes);
    return result;
  }

  SheetValue cell(int row, int column) const { return office.files.at(kWorkbook).cell(1, row, column); }

  services::TestContext context;
  FakeQnFile file = recording();
  platform::FakeSpreadsheetOffice office;
};

TEST_F(QNTemplateTest, SeparateWorkbookTakesTheHeaderAndTheMarks) {
  ASSERT_EQ(0, fill());
  EXPECT_EQ(number(25), cell(1, 1));  // a number here, the main workbook's is a text
  EXPECT_EQ(text("Continue"), cell(1, 2));
  EXPECT_EQ(text("Incomplete"), cell(1, 3));
  EXPECT_EQ(number(2), cell(1, 4));
  EXPECT_EQ(number(0), cell(1, 5));
  EXPECT_EQ(SheetValue{}, cell(5, 1));  // no alarm count, no alarm row
  EXPECT_EQ(text("Start"), cell(10, 1));
  EXPECT_EQ(text("Flag"), cell(10, 2));
  EXPECT_EQ(number(3), cell(10, 3));
  EXPECT_EQ(number(0xFF00), cell(10, 4));
  EXPECT_EQ(text("Left"), cell(11, 2));
  EXPECT_EQ(1, file.opens);
  EXPECT_EQ("", context.errorLog());
}

TEST_F(QNTemplateTest, FileWithoutMarksCountsNoneAndARefusedFileFails) {
  file.marks.clear();
  ASSERT_EQ(0, fill());
  EXPECT_EQ(number(0), cell(1, 4));
  EXPECT_EQ(SheetValue{}, cell(10, 1));

  file.openStatus = 2;
  ASSERT_EQ(1, fill());
  EXPECT_NE(std::string::npos, context.errorLog().find("fkt_QNconvertXLSTPLALML("));
}

}  // namespace
}  // namespace qm::templates
