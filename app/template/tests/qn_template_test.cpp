/*
 * Tests of the two QN template entries, the separate alarm and mark workbook and the main
 * workbook, each run against a fake QN recording and a fake workbook whose defined names anchor
 * single cells. Each fixture stores its workbook under the path the entry writes and builds the
 * fake file. fill() then resets the file's open and close counters, wraps the fake library
 * functions in an engine context and runs the entry with force off. It also checks that the office
 * session ended and that a granted open was closed. Tests read the anchored cells back and compare
 * them with the fake data, the open count and the context's error log.
 */
#include "app/template/qn/qn_template.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/bindings/qn/tests/fake_qn_library.h"
#include "app/engine/names/output_names.h"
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
// Target without extension; the workbook path below is derived from it with ".xlsx", and cell()
// reads that entry of the fake office.
constexpr char kTarget[] = "/out/RUN3_AL_ML";
// Filled in the target folder's work folder, renamed by the conversion entry.
const std::string kWorkbook = engine::writtenWorkbook("/out/RUN3_AL_ML.xlsx");
// Start time in seconds used by both fakes: recording() ends 24 seconds after it and dataFile()
// stamps scan s at this value plus s.
constexpr std::int32_t k20101231 = 1'293'753'600;

// Defined name whose range is the single cell at row and column of sheet 1, which is where cell()
// reads, so a key written through the name can be checked by its coordinates.
DefinedName at(const std::string& name, int row, int column) { return {name, 0, CellRange{1, row, column, row, column}}; }

// Typed helpers pick the string or double alternative of SheetValue, so a test can tell a number
// 25 from a text "25".
SheetValue text(const std::string& value) { return value; }
SheetValue number(double value) { return value; }

// One unit, one channel of 25 scans, two marks.
FakeQnFile recording() {
  FakeQnFile file;
  // The creator and the start and stop reasons feed the header keys; the tests expect "Continue"
  // and "Incomplete" from this file.
  file.creator = 6;
  file.startReason = 2;
  file.stopReason = 4;
  file.startSeconds = k20101231;
  file.endSeconds = k20101231 + 24;
  bindings::test::FakeQnFifo fifo;
  // Twenty-five scans, written as the number 25 under validdatacount in the separate workbook.
  fifo.dataCount = 25;
  file.units = {{"S1", {fifo}}};
  file.channels = {{}};
  // Two marks, so eventcount is 2; the first fills row 10 (kind 4 expected as "Flag", group 3,
  // colour as the number 0xFF00), the second row 11.
  file.marks = {{.kind = 4, .group = 3, .colour = 0xFF00, .text = "Start"}, {.kind = 1, .group = 1, .text = "End"}};
  return file;
}

class QNTemplateTest : public ::testing::Test {
 protected:
  QNTemplateTest() {
    // Both options are set so the entry writes the alarm and mark parts the test reads.
    context->options.alarminclusive = true;
    context->options.messageinclusive = true;
    FakeWorkbook book;
    // Header keys on row 1, the alarm channel anchor on row 5 and the four mark columns anchored
    // on row 10.
    book.names = {at("validdatacount", 1, 1), at("startingcond", 1, 2), at("dividingcond", 1, 3),
                  at("eventcount", 1, 4),     at("alarmcount", 1, 5),   at("alchannelno", 5, 1),
                  at("evmessage", 10, 1),     at("evtype", 10, 2),      at("evgroup", 10, 3),
                  at("evcolor", 10, 4)};
    // Keyed by the written workbook path so the entry finds these names when it opens the file.
    office.files[kWorkbook] = book;
  }

  std::int16_t fill() {
    // Reset per call, so the second fill() in one test checks only its own opens and closes.
    file.opens = file.closes = 0;
    engine::EngineContext engine(*context, bindings::test::fakeQnFunctions(file), {});
    ExcelSession excel(*context);
    excel.targetextension = ".xlsx";
    const std::int16_t result = fkt_QNconvertXLSTPLALML(engine, office, excel, kSource, kTarget, false);
    // A null excelapp shows the entry ended the office session before returning.
    EXPECT_EQ(nullptr, excel.excelapp);
    // A refused open counts but leaves nothing to close.
    EXPECT_EQ(file.openStatus == 0 ? file.opens : 0, file.closes);
    return result;
  }

  // Reads sheet 1 of the written workbook; at() throws if the entry never produced the file.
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
  // The second mark lands one row below the anchor, so mark rows grow downward from row 10.
  EXPECT_EQ(text("Left"), cell(11, 2));
  // One run opens the reader exactly once.
  EXPECT_EQ(1, file.opens);
  EXPECT_EQ("", context.errorLog());
}

TEST_F(QNTemplateTest, FileWithoutMarksCountsNoneAndARefusedFileFails) {
  // With no marks the count is written as 0 and the mark anchor row stays empty.
  file.marks.clear();
  ASSERT_EQ(0, fill());
  EXPECT_EQ(number(0), cell(1, 4));
  EXPECT_EQ(SheetValue{}, cell(10, 1));

  // A nonzero open status refuses the file; fill() then expects no close, and the entry returns 1.
  file.openStatus = 2;
  ASSERT_EQ(1, fill());
  // The error report names the failing entry.
  EXPECT_NE(std::string::npos, context.errorLog().find("fkt_QNconvertXLSTPLALML("));
}

// Main-workbook target; its written path is derived the same way as kWorkbook's.
constexpr char kMainTarget[] = "/out/RUN3";
// Filled in the target folder's work folder, renamed by the conversion entry.
const std::string kMainWorkbook = engine::writtenWorkbook("/out/RUN3.xlsx");

// One unit of three channels numbered 0 to 2, `scans` a second apart from
// midnight, channel k's value 10 * scan + k; channel 1 alarms on scan 2.
FakeQnFile dataFile(int scans) {
  // File channel k becomes workbook channel k + 1, so ch1 keys read channels[0].
  FakeQnFile file;
  file.startSeconds = k20101231;
  file.endSeconds = k20101231 + scans - 1;
  // post 1 and fileStatus 7 come back as the header texts "Synchronized " and "-7-".
  file.post = 1;
  file.fileStatus = 7;
  bindings::test::FakeQnFifo fifo;
  fifo.dataCount = static_cast<std::uint32_t>(scans);
  for (int s = 0; s < scans; ++s) {
    fifo.seconds.push_back(k20101231 + s);
    fifo.milliseconds.push_back(0);
  }
  for (std::uint32_t k = 0; k < 3; ++k) {
    for (int s = 0; s < scans; ++s) fifo.values[k].push_back(10 * s + static_cast<std::int32_t>(k));
    fifo.alarmWords[k].assign(static_cast<std::size_t>(scans), 0);
  }
  // Guarded because alarmWords[1] holds only `scans` entries; dataFile(0) leaves every vector
  // empty.
  if (scans > 2) fifo.alarmWords[1][2] = 1;
  file.units = {{"S1", {fifo}}};
  file.channels.resize(3);
  for (std::uint32_t k = 0; k < 3; ++k) {
    file.channels[k].numberField = k;
    file.channels[k].position = k;
  }
  file.channels[0].tag = "TI1";
  file.channels[0].unit = "C";
  // Channel 0's range: zone -5 to 5 and scale 0.5 to 100, which the main test expects as "-5",
  // "5", "0,5" and "100".
  file.channels[0].range = {-5, 5, 0.5, 100, 0, 0};
  file.channels[1].comment = "Outlet";
  file.channels[2].tag = "TI3";
  // One mark, so eventcount is 1 and evmessage on row 6 reads "Start".
  file.marks = {{.kind = 4, .text = "Start"}};
  return file;
}

// Header, channel, scale and mark names on rows 1 to 6, the time, data and
// alarm-state anchors on row 10 (channel 2 alone has one for its alarms).
FakeWorkbook mainBook() {
  // ch0 keys sit on row 4 to receive the headings, ch1 keys on row 5 for file channel 0; ch2al is
  // the only alarm-state anchor.
  FakeWorkbook book;
  book.names = {at("validdatacount", 1, 1), at("post", 1, 2),       at("filestatus", 1, 3),  at("unitnum", 1, 4),
                at("filetype", 1, 5),       at("eventcount", 1, 6),  at("ch1no", 2, 1),       at("ch2no", 2, 2),
                at("ch3no", 2, 3),          at("ch1name", 3, 1),     at("ch2name", 3, 2),     at("ch0color", 4, 1),
                at("ch0scaleflag", 4, 2),   at("ch0scalemin", 4, 3), at("ch0scalemax", 4, 4), at("ch0zonemin", 4, 5),
                at("ch0zonemax", 4, 6),     at("ch1color", 5, 1),    at("ch1scaleflag", 5, 2), at("ch1scalemin", 5, 3),
                at("ch1scalemax", 5, 4),    at("ch1zonemin", 5, 5),  at("ch1zonemax", 5, 6),  at("evmessage", 6, 1),
                at("meastimeeasy", 10, 1),  at("ch1data", 10, 2),    at("ch2data", 10, 3),    at("ch2al", 10, 4),
                at("ch3data", 10, 5)};
  return book;
}

class QNMainTemplateTest : public ::testing::Test {
 protected:
  QNMainTemplateTest() {
    // A comma decimal symbol makes the scale value 0.5 appear as the text "0,5".
    context->startup.DecimalSymbol = ",";
    auto& o = context->options;
    o.alarminclusive = true;
    o.messageinclusive = true;
    o.measurementsinclusive = true;
    o.scaleinfoinclusive = true;
    // "0" keeps the alarm and mark lists in the main workbook.
    o.excelsourcefilealarmseparate = "0";
    office.files[kMainWorkbook] = mainBook();
  }

  std::int16_t fill() {
    file.opens = file.closes = 0;
    engine::EngineContext engine(*context, bindings::test::fakeQnFunctions(file), {});
    ExcelSession excel(*context);
    excel.targetextension = ".xlsx";
    const std::int16_t result = fkt_QNconvertXLSTPL(engine, office, excel, kSource, kMainTarget, false);
    EXPECT_EQ(nullptr, excel.excelapp);
    EXPECT_EQ(file.openStatus == 0 ? file.opens : 0, file.closes);
    return result;
  }

  SheetValue cell(int row, int column) const { return office.files.at(kMainWorkbook).cell(1, row, column); }

  services::TestContext context;
  FakeQnFile file = dataFile(25);
  platform::FakeSpreadsheetOffice office;
};

TEST_F(QNMainTemplateTest, DataFileFillsHeaderChannelsScalesRowsAndMarks) {
  ASSERT_EQ(0, fill());
  EXPECT_EQ("", context.errorLog());
  EXPECT_EQ(1, file.opens);
  // The data count as its text; the QN keys with the library's words.
  EXPECT_EQ(text("25"), cell(1, 1));
  // The trailing space is part of the expected text.
  EXPECT_EQ(text("Synchronized "), cell(1, 2));
  EXPECT_EQ(text("-7-"), cell(1, 3));
  EXPECT_EQ(number(1), cell(1, 4));
  EXPECT_EQ(number(1), cell(1, 6));
  // Numbers from the file's number + 1; an empty tag gives the comment.
  EXPECT_EQ(text("CH1"), cell(2, 1));
  EXPECT_EQ(text("CH3"), cell(2, 3));
  EXPECT_EQ(text("TI1"), cell(3, 1));
  EXPECT_EQ(text("Outlet"), cell(3, 2));
  // Channel 0 carries the headings; a real channel has colour "0", flag 0.
  const std::vector<SheetValue> headings{text("Color"),     number(0),        text("Scale min"),
                                         text("Scale max"), text("Zone min"), text("Zone max")};
  // Colour is a text "0" while the scale flag stays a number 0.
  const std::vector<SheetValue> first{text("0"), number(0), text("0,5"), text("100"), text("-5"), text("5")};
  for (int c = 0; c < 6; ++c) {
    EXPECT_EQ(headings[c], cell(4, c + 1)) << c;
    EXPECT_EQ(first[c], cell(5, c + 1)) << c;
  }
  EXPECT_EQ(text("Start"), cell(6, 1));
  // Sample 1 on the anchor rows, every channel, the alarm state of channel 2
  // beside it without one for channel 1.
  EXPECT_EQ(text("00:00:00"), cell(10, 1));
  EXPECT_EQ(number(0), cell(10, 2));
  EXPECT_EQ(number(2), cell(10, 5));
  // Workbook channel 2 is file channel 1, whose alarm word on scan 0 is 0 ("OFF"); row 12 is scan
  // 2, where the word is 1 ("H").
  EXPECT_EQ(text("OFF"), cell(10, 4));
  EXPECT_EQ(text("H"), cell(12, 4));
  // Scan 24 lands on row 10 + 24 = 34; file channel 1 gives 10 * 24 + 1 = 241, and row 35 stays
  // empty after the last scan.
  EXPECT_EQ(number(241), cell(34, 3));
  EXPECT_EQ(SheetValue{}, cell(35, 3));
}

TEST_F(QNMainTemplateTest, SamplesLeftOutByTheWindowLeaveNoGap) {
  // TimeSelect "1" applies the window: scans 0 to 19 fall before 00:00:20, so scan 20 (value 200)
  // takes anchor row 10 and scan 24 ends on row 14.
  context->options.TimeSelect = "1";
  context->options.TimeStart = "00:00:20";
  context->options.TimeStop = "23:00:00";
  ASSERT_EQ(0, fill());
  EXPECT_EQ(text("00:00:20"), cell(10, 1));
  EXPECT_EQ(number(200), cell(10, 2));
  EXPECT_EQ(number(241), cell(14, 3));
  EXPECT_EQ(SheetValue{}, cell(15, 3));
}

// Files and options that keep the channel or data part out while the
// header and the marks are written and the file succeeds.
TEST_F(QNMainTemplateTest, WithoutSamplesHeaderAndMarksStay) {
  // `channels` tells whether the channel names are expected despite no samples being written.
  struct Case {
    const char* what;
    std::function<void()> change;
    bool channels;
  };
  const std::vector<Case> cases{
      {"an UNKNOWN file", [this] { file.fileType = 2; }, false},
      {"no measurements asked for", [this] { context->options.measurementsinclusive = false; },
       true},
      {"a data count of 0", [this] { file = dataFile(0); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case resets the file, option and workbook, since the previous case changed them.
    file = dataFile(25);
    context->options.measurementsinclusive = true;
    office.files[kMainWorkbook] = mainBook();
    c.change();
    ASSERT_EQ(0, fill());
    EXPECT_EQ("", context.errorLog());
    EXPECT_EQ(text("Start"), cell(6, 1));
    EXPECT_EQ(c.channels ? text("CH1") : SheetValue{}, cell(2, 1));
    // In every case the first data row stays empty while the mark on row 6 is still written.
    EXPECT_EQ(SheetValue{}, cell(10, 2));
  }
}

TEST_F(QNMainTemplateTest, RefusedFileFails) {
  // A refused open fails the main entry, and its name appears in the error log.
  file.openStatus = 2;
  ASSERT_EQ(1, fill());
  EXPECT_NE(std::string::npos, context.errorLog().find("fkt_QNconvertXLSTPL("));
}

}  // namespace
}  // namespace qm::templates
