/*
 * Tests the two Teal conversion entries that fill spreadsheet templates. fkt_TealconvertXLSTPLALML
 * fills a list workbook of alarms, messages, operation log and signatures, and
 * fkt_TealconvertXLSTPL fills the main report. Each test builds a fake Teal event file and a fake
 * workbook whose defined names anchor single cells. It then runs an entry through an EngineContext
 * wired to fake Sorrel and Teal functions and reads cells back from the workbook the office
 * stored. The base fixture turns every list option on and writes a language file; the derived
 * fixture swaps in a multi-channel recording and the main workbook.
 */
#include "app/template/teal/teal_template.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/bindings/sorrel/tests/fake_sorrel_library.h"
#include "app/bindings/teal/tests/fake_teal_library.h"
#include "app/engine/names/output_names.h"
#include "app/engine/tests/recording_run_page.h"
#include "app/services/program/tests/test_context.h"
#include "platform/spreadsheet/fake_spreadsheet.h"

namespace qm::templates {
namespace {

using bindings::test::FakeTealFile;
using bindings::test::FakeTealLogEntry;
using platform::CellRange;
using platform::DefinedName;
using platform::FakeWorkbook;
using platform::SheetValue;

// Source recording path; the targets below carry no extension, which comes from
// ExcelSession::targetextension.
constexpr char kSource[] = "/data/RUN7.vbe";
// The list workbook's target; the entry writes it under writtenWorkbook of this name plus ".xlsx",
// so kWorkbook is where cells are read.
constexpr char kTarget[] = "/out/RUN7_AL_ML";
// Filled in the target folder's work folder, renamed by the conversion entry.
const std::string kWorkbook = engine::writtenWorkbook("/out/RUN7_AL_ML.xlsx");
// Base seconds value; every time in the recording is this plus the record index, so alarm, message
// and log times line up with onIndex, dataIndex and so on.
constexpr std::uint32_t k20090615 = 1'245'024'000;

// Every key covers one cell; list keys fill downward from it, e.g. alchannelno at row 10 takes the
// first alarm and row 11 the second.
DefinedName at(const std::string& name, int sheet, int row, int column) {
  return {name, 0, CellRange{sheet, row, column, row, column}};
}

// SheetValue alternatives are compared by kind too, so text("1") and number(1) never match; these
// helpers keep expectations explicit.
SheetValue text(const std::string& value) { return value; }
SheetValue number(double value) { return value; }

// An event file with two alarms (the second never released nor
// acknowledged), a message, three log entries and one signature.
FakeTealFile recording() {
  FakeTealFile file;
  file.serial = "S9";
  file.model = "Vel200P";
  file.message = "Line 2";
  file.measuring = 2;
  file.records = 10;
  file.firstSeconds = k20090615;
  file.lastSeconds = k20090615 + 9;
  file.startCondition = 2;
  file.alarms = 2;
  file.messages = 1;
  // The first alarm has release (offIndex 5) and acknowledgement (ackIndex 4, user Ann); the
  // second only an onset. The list shows channelIndex and level one higher: channelIndex 1 appears
  // as 2, level 0 as 1.
  file.alarmRecords = {{.channelIndex = 1, .level = 0, .type = 1, .onIndex = 3, .offIndex = 5,
                        .onSeconds = k20090615 + 3, .offSeconds = k20090615 + 5, .ackSeconds = k20090615 + 4,
                        .ackIndex = 4, .ackUser = "Ann"},
                       {.channelIndex = 0, .level = 2, .type = 2, .onIndex = 7, .onSeconds = k20090615 + 7}};
  // Message number 4 is listed as 5 in evmessageno.
  file.messageRecords = {{.dataIndex = 2, .number = 4, .seconds = k20090615 + 2, .text = "Valve open", .user = "Bo"}};
  // Action 5 with code 0 reads as a plain key operation; code 600 turns the input type into a
  // warning and the short action into "Code600"; action 70 has no text and shows as "unknown-70".
  file.log = {FakeTealLogEntry{.seconds = k20090615, .sequence = 11, .action = 5, .code = 0, .user = "Ann"},
              FakeTealLogEntry{.seconds = k20090615 + 1, .sequence = 12, .action = 5, .code = 600},
              FakeTealLogEntry{.seconds = k20090615 + 2, .sequence = 13, .action = 70, .code = 0}};
  // One signature with status 0, which the signsts key of signature 1 shows as "PASS".
  file.signatures = {{.status = 0, .signer = "Ann Lee", .comment = "ok", .hardwareId = "HW-01",
                      .seconds = k20090615}};
  return file;
}

// Sheet 1 holds header counts and the four lists at rows 1, 10, 20 and 30; sheet 2 holds signature
// keys, with signsts1 placed below signsts2 and signsts3 so row order does not imply signature
// order.
FakeWorkbook listBook() {
  FakeWorkbook book;
  book.sheets = {{"Lists"}, {"Signed"}};
  book.names = {at("serialno", 1, 1, 1),       at("eventcount", 1, 1, 2),     at("operatinglogcount", 1, 1, 3),
                at("filename", 1, 1, 4),       at("alchannelno", 1, 10, 1),   at("allevel", 1, 10, 2),
                at("alendno", 1, 10, 3),       at("alackno", 1, 10, 4),       at("alackuser", 1, 10, 5),
                at("evmessage", 1, 20, 1),     at("evmessageno", 1, 20, 2),   at("opelogno", 1, 30, 1),
                at("opelognoserial", 1, 30, 2), at("opeinputtype", 1, 30, 3), at("opeaction", 1, 30, 4),
                at("opeactionshort", 1, 30, 5), at("qmk2signname1", 2, 1, 1), at("signname10", 2, 2, 1),
                at("signsts2", 2, 3, 1),       at("signsts3", 2, 4, 1),       at("signsts1", 2, 5, 1)};
  return book;
}

class TealTemplateTest : public ::testing::Test {
 protected:
  // Every list is switched on here; tests turn single options off to see their lists stay empty.
  TealTemplateTest() {
    auto& o = context->options;
    o.alarminclusive = true;
    o.messageinclusive = true;
    o.operatinloginclusive = true;
    o.signatureinclusive = true;
    const std::filesystem::path folder = context->program.folder;
    // The [TealMessages] section supplies entry 5, the long text for action 5, while the language
    // option names the .lng path beside it.
    std::ofstream(folder / "english.bin") << "[TealMessages]\n5=41636B6E6F776C6564676564\n";
    o.language = (folder / "english.lng").string();
    // The workbook must already exist under its written name, since the fake office fills that
    // entry.
    office.files[kWorkbook] = listBook();
  }

  // Runs the list entry once with a fresh EngineContext and ExcelSession, so each call starts from
  // the fixture's current file and options.
  std::int16_t fill(bool force = false) {
    engine::EngineContext engine(*context, {}, {}, {}, bindings::test::fakeSorrelFunctions(sorrel), {},
                                 bindings::test::fakeTealFunctions(file));
    ExcelSession excel(*context);
    excel.targetextension = ".xlsx";
    const std::int16_t result = fkt_TealconvertXLSTPLALML(engine, office, excel, kSource, kTarget, force);
    // The entry must end its office session before returning, whatever the result.
    EXPECT_EQ(nullptr, excel.excelapp);
    // The fake file may be opened at most once per conversion, and every open closed again.
    EXPECT_LE(file.opens, 1);
    EXPECT_EQ(file.opens, file.closes);
    return result;
  }

  // at() throws if the workbook was never placed, so a test cannot read cells of a missing file.
  SheetValue cell(int sheet, int row, int column) const { return office.files.at(kWorkbook).cell(sheet, row, column); }

  services::TestContext context;
  // Each fixture starts from a fresh recording; tests may edit it before calling fill.
  FakeTealFile file = recording();
  bindings::test::FakeSorrelFile sorrel;
  platform::FakeSpreadsheetOffice office;
};

TEST_F(TealTemplateTest, SeparateWorkbookTakesAlarmsMessagesOperationLogAndSignatures) {
  ASSERT_EQ(0, fill());
  EXPECT_EQ(text("S9"), cell(1, 1, 1));
  // eventcount shows the header's message count, 1, not the number of alarms.
  EXPECT_EQ(number(1), cell(1, 1, 2));
  // operatinglogcount counts the three log entries.
  EXPECT_EQ(number(3), cell(1, 1, 3));
  // Alarms: the second has no release and no acknowledgement.
  EXPECT_EQ(number(2), cell(1, 10, 1));
  EXPECT_EQ(number(1), cell(1, 11, 1));
  EXPECT_EQ(number(1), cell(1, 10, 2));
  EXPECT_EQ(number(3), cell(1, 11, 2));
  EXPECT_EQ(number(5), cell(1, 10, 3));
  EXPECT_EQ(number(4), cell(1, 10, 4));
  EXPECT_EQ(text("Ann"), cell(1, 10, 5));
  // An alarm never released nor acknowledged leaves alendno and alackno empty rather than writing
  // zero.
  EXPECT_EQ(SheetValue{}, cell(1, 11, 3));
  EXPECT_EQ(SheetValue{}, cell(1, 11, 4));
  EXPECT_EQ(text("Valve open"), cell(1, 20, 1));
  EXPECT_EQ(number(5), cell(1, 20, 2));
  // The operation log, its first entry numbered 0.
  const char* inputTypes[] = {"Key operation", "Warning: Key operation", "Key operation"};
  const char* actions[] = {"Acknowledged", "", "unknown-70"};
  const char* shortActions[] = {"AlarmACK", "Code600", "unknown-70"};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    // Row k holds log entry k numbered from 0, beside its file sequence 11 + k.
    EXPECT_EQ(number(k), cell(1, 30 + k, 1));
    EXPECT_EQ(number(11 + k), cell(1, 30 + k, 2));
    EXPECT_EQ(text(inputTypes[k]), cell(1, 30 + k, 3));
    EXPECT_EQ(text(actions[k]), cell(1, 30 + k, 4));
    EXPECT_EQ(text(shortActions[k]), cell(1, 30 + k, 5));
  }
  // Signatures 1 to 3 of a file with one: a sheet name takes the first; a tenth never comes.
  EXPECT_EQ(text("Ann Lee"), cell(2, 1, 1));
  // signname10 asks for a tenth signature; with one signature it stays empty.
  EXPECT_EQ(SheetValue{}, cell(2, 2, 1));
  EXPECT_EQ(text("PASS"), cell(2, 5, 1));
  // Signatures 2 and 3 are absent, so their status keys read "unsignin".
  EXPECT_EQ(text("unsignin"), cell(2, 3, 1));
  EXPECT_EQ(text("unsignin"), cell(2, 4, 1));
  EXPECT_EQ(1, file.opens);
  EXPECT_EQ("", context.errorLog());
}

TEST_F(TealTemplateTest, DamagedOrRefusedFileFailsWithTheOpeningKeysOnly) {
  struct Case {
    const char* label;
    std::int32_t crc, openStatus, basicStatus;
    const char* report;  // the reading's own words; none for a damaged file
  };
  // crc marks a damaged file; openStatus and basicStatus make the open and the header read fail.
  const Case cases[] = {{"damaged, from the scheduler", 1, 0, 0, nullptr},
                        {"refused by the library", 0, 3, 0, "the file cannot be opened as a Teal file (status 3)"},
                        {"header read fails", 0, 0, 5, "the file cannot be read as a Teal file"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    file = recording();
    file.crc = c.crc;
    file.openStatus = c.openStatus;
    file.basicStatus = c.basicStatus;
    office.files[kWorkbook] = listBook();
    // Each failure returns 1, yet the file name key is still written from the source's base name,
    // and no other key.
    ASSERT_EQ(1, fill(false));
    EXPECT_EQ(text("RUN7.vbe"), cell(1, 1, 4));
    EXPECT_EQ(SheetValue{}, cell(1, 1, 1));
    EXPECT_EQ(SheetValue{}, cell(1, 10, 1));
    EXPECT_EQ(SheetValue{}, cell(2, 1, 1));
    const std::string log = context.errorLog();
    // Only the refused and unreadable files are reported under the entry's name; a damaged file
    // from the scheduler is reported elsewhere or not at all.
    EXPECT_EQ(c.report != nullptr, log.find("fkt_TealconvertXLSTPLALML(") != std::string::npos);
    if (c.report) {
      EXPECT_NE(std::string::npos, log.find(c.report));
    }
  }
}

// Alarms, operation log and signatures off leave their keys empty; messages, still on, are listed.
TEST_F(TealTemplateTest, ListsFollowTheirOptions) {
  auto& o = context->options;
  o.alarminclusive = false;
  o.operatinloginclusive = false;
  o.signatureinclusive = false;
  ASSERT_EQ(0, fill());
  EXPECT_EQ(SheetValue{}, cell(1, 10, 1));
  EXPECT_EQ(SheetValue{}, cell(1, 30, 1));
  EXPECT_EQ(SheetValue{}, cell(2, 1, 1));
  EXPECT_EQ(text("Valve open"), cell(1, 20, 1));
  EXPECT_EQ(number(1), cell(1, 1, 2));  // the header's message count
}

constexpr char kMainTarget[] = "/out/RUN7";
// Filled in the target folder's work folder, renamed by the conversion entry.
const std::string kMainWorkbook = engine::writtenWorkbook("/out/RUN7.xlsx");

// The batch keys in their row order, the first header keys, channel 0's and
// channel 2's scale keys, the first and second channels' data anchors and
// the alarm list.
FakeWorkbook mainBook() {
  // The fourteen batch keys, placed in this order at rows 40 to 53 of column 1.
  static const char* const kBatch[] = {"batchname",         "batchno",           "batchcommentuser1",
                                       "batchcommenttime1", "batchcomment1",     "batchcommentuser2",
                                       "batchcommenttime2", "batchcomment2",     "batchcommentuser3",
                                       "batchcommenttime3", "batchcomment3",     "batchapplication",
                                       "batchsupervisor",   "batchmanager"};
  FakeWorkbook book;
  book.sheets = {{"Report"}};
  for (int k = 0; k < 14; ++k) book.names.push_back(at(kBatch[k], 1, 40 + k, 1));
  for (const auto& name : {at("recordertype", 1, 1, 1), at("serialno", 1, 1, 2), at("filemessage", 1, 1, 3),
                           at("filename", 1, 1, 4), at("filetype", 1, 1, 5), at("ch0scalemin", 1, 2, 1),
                           at("ch2scalemin", 1, 2, 2), at("ch2scalemax", 1, 2, 3), at("ch2name", 1, 2, 4),
                           at("ch1data", 1, 5, 1), at("ch2data", 1, 5, 3), at("alchannelno", 1, 30, 1)}) {
    book.names.push_back(name);
  }
  return book;
}

// Two channels (CH001, and CH002 with tag TI2 and one decimal), records
// the first channel's value 10 * record, the second's record + 1 tenths;
// a batch with its texts.
FakeTealFile mainRecording() {
  // Adds sample data to the event recording: channel 0 gets 10 * record, channel 1 r + 1 with one
  // decimal, so 0.1 * (r + 1) in the sheet.
  FakeTealFile file = recording();
  file.channels = {{}, {}};
  file.channels[1].name = "CH002";
  file.channels[1].tag = "TI2";
  file.channels[1].decimals = 1;
  file.channels[1].scaleLow = -2.5;
  // Ten records, so data rows run 5 to 14 and row 15 stays empty.
  for (int r = 0; r < file.records; ++r) {
    file.seconds.push_back(k20090615 + static_cast<std::uint32_t>(r));
    file.eighths.push_back(0);
    file.channels[0].values.push_back(10 * r);
    file.channels[0].secondValues.push_back(10 * r + 5);
    file.channels[1].values.push_back(r + 1);
    file.channels[1].secondValues.push_back(r + 2);
  }
  file.textsPresent = 1;
  file.batchName = "Batch A";
  file.batchNumber = 12;
  file.batchTexts = {"App", "Sup", "Man"};
  return file;
}

class TealMainTemplateTest : public TealTemplateTest {
 protected:
  TealMainTemplateTest() {
    // Scale limits are written as text with this decimal symbol, so -2.5 appears as "-2,5".
    context->startup.DecimalSymbol = ",";
    auto& o = context->options;
    o.measurementsinclusive = true;
    o.scaleinfoinclusive = true;
    // "0" keeps the alarm list in the main workbook, so alchannelno at row 30 is filled there.
    o.excelsourcefilealarmseparate = "0";
    o.channellist = {"ALL"};
    file = mainRecording();
    office.files[kMainWorkbook] = mainBook();
  }

  std::int16_t fillMain(bool force = false) {
    engine::EngineContext engine(*context, {}, {}, {}, bindings::test::fakeSorrelFunctions(sorrel), {},
                                 bindings::test::fakeTealFunctions(file));
    ExcelSession excel(*context);
    excel.targetextension = ".xlsx";
    const std::int16_t result = fkt_TealconvertXLSTPL(engine, office, excel, kSource, kMainTarget, force);
    EXPECT_EQ(nullptr, excel.excelapp);
    EXPECT_EQ(file.opens, file.closes);
    return result;
  }

  SheetValue mainCell(int row, int column) const { return office.files.at(kMainWorkbook).cell(1, row, column); }
};

TEST_F(TealMainTemplateTest, EventFileFillsBatchChannelsSamplesAndLists) {
  // Record 3 of channel 0 then leaves row 8, column 1 empty, while channel 1 at row 8 still shows
  // 0.4.
  file.channels[0].values[3] = -32763;  // the library's mark for a position no recording covers
  ASSERT_EQ(0, fillMain());
  EXPECT_EQ("", context.errorLog());
  // Batch comments are empty text; the three batch texts fill application, supervisor and manager.
  const std::vector<SheetValue> batch{text("Batch A"), number(12), text(""), text(""), text(""), text(""),
                                      text(""),        text(""),   text(""), text(""), text(""), text("App"),
                                      text("Sup"),     text("Man")};
  for (int k = 0; k < 14; ++k) EXPECT_EQ(batch[k], mainCell(40 + k, 1)) << k;
  EXPECT_EQ(text("Event File"), mainCell(1, 5));
  // Labels under channel 0 on an event file; limits as regional texts.
  EXPECT_EQ(text("Scale min"), mainCell(2, 1));
  EXPECT_EQ(text("-2,5"), mainCell(2, 2));
  EXPECT_EQ(text("100"), mainCell(2, 3));
  EXPECT_EQ(text("TI2"), mainCell(2, 4));
  EXPECT_EQ(number(0), mainCell(5, 1));
  EXPECT_EQ(SheetValue{}, mainCell(8, 1));
  EXPECT_EQ(number(0.4), mainCell(8, 3));
  // Record 9: channel 0 gives 90, channel 1 gives 10 tenths, that is 1.
  EXPECT_EQ(number(90), mainCell(14, 1));
  EXPECT_EQ(number(1), mainCell(14, 3));
  EXPECT_EQ(SheetValue{}, mainCell(15, 1));
  EXPECT_EQ(number(2), mainCell(30, 1));  // the first alarm's channel
}

TEST_F(TealMainTemplateTest, DisplayFileShowsSelectedChannelsWithoutHeadings) {
  file.eventFile = false;
  // Clears the mask's lowest bit and sets the next, which with eventFile false makes the kind read
  // "Display File".
  file.blockMask = (file.blockMask & ~0x1) | 0x2;
  // Only channel 2 is selected, so the ch1data anchor stays empty.
  context->options.channellist = {"2"};
  ASSERT_EQ(0, fillMain());
  EXPECT_EQ(text("Display File"), mainCell(1, 5));
  EXPECT_EQ(SheetValue{}, mainCell(2, 1));
  EXPECT_EQ(text("-2,5"), mainCell(2, 2));
  EXPECT_EQ(SheetValue{}, mainCell(5, 1));  // channel 1 is not in the list
  // Channel 2's first value r + 1 = 1 tenth, and the cell to its right its second value r + 2 = 2
  // tenths.
  EXPECT_EQ(number(0.1), mainCell(5, 3));
  EXPECT_EQ(number(0.2), mainCell(5, 4));
}

// A kind without a data layout keeps header, batch and lists; it fails
// only when samples are asked for. A damaged file from the scheduler keeps
// its opening keys alone.
TEST_F(TealMainTemplateTest, KindWithoutSamplesAndDamagedFile) {
  // result is the entry's return value; filled tells whether header, batch and alarm keys are
  // written.
  struct Case {
    const char* label;
    std::int32_t crc;
    bool measurements;
    std::int16_t result;
    bool filled;
  };
  const Case cases[] = {{"no layout, samples asked for", 0, true, 1, true},
                        {"no layout, no samples asked for", 0, false, 0, true},
                        {"damaged", 1, true, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    file = mainRecording();
    // Clearing both low mask bits gives a kind with no data layout, shown as "?" in filetype.
    if (c.crc == 0) file.blockMask &= ~0x3;
    file.crc = c.crc;
    context->options.measurementsinclusive = c.measurements;
    office.files[kMainWorkbook] = mainBook();
    // Without a layout the entry fails only when samples are asked for; a damaged file fails
    // whatever the options.
    ASSERT_EQ(c.result, fillMain());
    EXPECT_EQ(text("RUN7.vbe"), mainCell(1, 4));
    EXPECT_EQ(c.filled ? text("S9") : SheetValue{}, mainCell(1, 2));
    EXPECT_EQ(c.filled ? text("?") : SheetValue{}, mainCell(1, 5));
    EXPECT_EQ(c.filled ? text("Batch A") : SheetValue{}, mainCell(40, 1));
    EXPECT_EQ(c.filled ? number(2) : SheetValue{}, mainCell(30, 1));
    // No case writes samples: no layout, or a damaged file.
    EXPECT_EQ(SheetValue{}, mainCell(5, 1));
  }
}

}  // namespace
}  // namespace qm::templates
