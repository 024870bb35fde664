/*
 * Tests of the two Sorrel template entries, the main and the separate workbook, run against a fake
 * Sorrel recording and a two-sheet fake workbook. Its defined names anchor header keys on sheet 1
 * and sample columns on sheet 2. fill() chooses the entry by the separate flag and passes force
 * through. After every run it checks that the office session ended and that the reader was opened
 * at most once and closed as often as opened. Helpers read cells, look for an exact call in the
 * office log such as "save" and collect the strings of the context's event log.
 */
#include "app/template/sorrel/sorrel_template.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/bindings/sorrel/tests/fake_sorrel_library.h"
#include "app/engine/names/output_names.h"
#include "app/engine/tests/recording_run_page.h"
#include "app/services/program/tests/test_context.h"
#include "platform/spreadsheet/fake_spreadsheet.h"

namespace qm::templates {
namespace {

using bindings::test::FakeSorrelAlarm;
using bindings::test::FakeSorrelChannel;
using bindings::test::FakeSorrelFile;
using platform::CellRange;
using platform::DefinedName;
using platform::FakeWorkbook;
using platform::SheetValue;

// A source path with a space; the workbook's filename key is expected to hold only "RUN0815.vae".
constexpr char kSource[] = "/data/line 1/RUN0815.vae";
constexpr char kTarget[] = "/out/RUN0815";
// Filled in the target folder's work folder, renamed by the conversion entry.
const std::string kWorkbook = engine::writtenWorkbook("/out/RUN0815.xlsx");
constexpr std::int32_t k20090615 = 1'245'024'000;  // 15.06.2009 00:00:00 UTC
// Device codes given to recording(): the event kind writes every channel's values, while the
// display kind writes only the listed channels' minimum and maximum.
constexpr std::int32_t kEventKind = 0x31;
constexpr std::int32_t kDisplayKind = 0x12;
// A tag keeps the padding of its field, as in the direct converter.
const std::string kTag = "TI101" + std::string(26, ' ');

// Like the QN helper but with a sheet index, so anchors can sit on sheet 1 or sheet 2.
DefinedName at(const std::string& name, int sheet, int row, int column) {
  return {name, 0, CellRange{sheet, row, column, row, column}};
}

SheetValue text(const std::string& value) { return value; }
SheetValue number(double value) { return value; }

// Three samples a second apart of a measured channel CH001 (one decimal),
// a logarithmic measured channel CH002 (0 to 3000 on decades 0 to 3) and an
// extended channel CH201; channel k's value of sample s is 10 * s + k + 1,
// the logarithmic one's 1500, display maxima 100 more; alarm bits s + k.
FakeSorrelFile recording(std::int32_t deviceCode) {
  FakeSorrelFile file;
  file.deviceCode = deviceCode;
  file.serial = "S77";
  file.model = "VR-S10";
  file.message = "Boiler";
  file.startSeconds = k20090615 + 3600;
  file.endSeconds = k20090615 + 3602;
  file.intervalMs = 1000;
  // Two measured channels and one extended channel; extchannelcount is expected as 1.
  file.measured = 2;
  file.external = 1;
  file.groups = {{"BOILER", 3}};
  file.batchPresent = 1;
  file.batchName = "LOT 42";
  file.batchNumber = 7;
  file.startUser = "anna";
  // Eight batch texts, so batchtext8 reads "eight".
  file.texts = {"one", "two", "three", "four", "five", "six", "seven", "eight"};
  // CH002 has no tag, so its name key falls back to the identifier. Its logarithmic scale maps
  // 1500 of 0 to 3000 onto decade 1.5, which gives 10^1.5 ≈ 31.62, and its display maximum 1600
  // gives 10^1.6.
  file.channels = {{.identifier = "CH001", .tag = "TI101", .unit = "C", .decimals = 1, .colour = 255},
                   {.identifier = "CH002", .unit = "mbar", .scaleLow = 0, .scaleHigh = 3000, .scaleKind = 3,
                    .logLow = 0, .logHigh = 3},
                   {.kind = 2, .identifier = "CH201", .tag = "EXT", .unit = "V"}};
  file.dataCount = 3;
  for (int s = 0; s < 3; ++s) {
    file.sampleSeconds.push_back(k20090615 + 3600 + s);
    file.sampleMs.push_back(0);
    for (int k = 0; k < 3; ++k) {
      auto& c = file.channels[static_cast<std::size_t>(k)];
      // Measured channel 0 at one decimal gives 0.1, 1.1 and 2.1; the extended channel is written
      // unscaled as 3, 13 and 23.
      const int value = k == 1 ? 1500 : 10 * s + k + 1;
      c.values.push_back(value);
      c.secondValues.push_back(value + 100);
      // Alarm bytes s + k are expected back as their decimal texts.
      c.alarmBytes.push_back(static_cast<std::uint8_t>(s + k));
    }
  }
  return file;
}

// Header keys on sheet 1; time, data and alarm-state anchors on sheet 2
// (channel 1's alarm state only under its sheet-2 name).
FakeWorkbook reportBook() {
  FakeWorkbook book;
  // The qmk2 names anchor on the Data sheet; ch2al alone sits on the Report sheet at row 30.
  book.sheets = {{"Report"}, {"Data"}};
  book.names = {at("serialno", 1, 1, 2),        at("filename", 1, 2, 2),        at("filemessage", 1, 3, 2),
                at("extchannelcount", 1, 4, 2),  at("validdatacount", 1, 5, 2), at("software", 1, 6, 2),
                at("batchname", 1, 7, 2),        at("batchstartuser", 1, 8, 2), at("batchtext8", 1, 9, 2),
                at("ch1name", 1, 10, 2),         at("ch2name", 1, 11, 2),       at("ch201no", 1, 12, 2),
                at("ch0color", 1, 13, 2),        at("ch1scalemin", 1, 14, 2),   at("ch2scalemax", 1, 15, 2),
                at("ch0scalemin", 1, 16, 2),     at("eventcount", 1, 17, 2),    at("ch2logmax", 1, 18, 2),
                at("qmk2meastime", 2, 5, 1),     at("qmk2ch1data", 2, 5, 2),    at("qmk2ch2data", 2, 5, 4),
                at("qmk2ch201data", 2, 5, 6),    at("qmk2ch1al", 2, 5, 8),      at("ch2al", 1, 30, 9),
                at("qmk2ch201al", 2, 5, 10)};
  return book;
}

class SorrelTemplateTest : public ::testing::Test {
 protected:
  SorrelTemplateTest() {
    context->runtime.runpageactive = true;
    // Gives the entry an active run page to report to during the conversion.
    context->runtime.runform = &page;
    auto& o = context->options;
    o.measurementsinclusive = true;
    o.excelsourcefilealarmseparate = "1";
    // "ALL" lists every channel; tests narrow it to {"2"} to show which parts follow the list.
    o.channellist = {"ALL"};
    office.files[kWorkbook] = reportBook();
  }

  std::int16_t fill(bool separate, bool force = false) {
    // The Sorrel functions fill the fifth slot of the engine context; the others stay empty.
    engine::EngineContext engine(*context, {}, {}, {}, bindings::test::fakeSorrelFunctions(file));
    ExcelSession excel(*context);
    excel.targetextension = ".xlsx";
    // The open and close counters are not reset here, so tests that call fill() more than once
    // reset them or rebuild the file.
    const std::int16_t result = separate
                                    ? fkt_SorrelconvertXLSTPLALML(engine, office, excel, kSource, kTarget, force)
                                    : fkt_SorrelconvertXLSTPL(engine, office, excel, kSource, kTarget, force);
    EXPECT_EQ(nullptr, excel.excelapp);  // the office is ended on every path
    // One open per run, closed on every path.
    EXPECT_LE(file.opens, 1);
    EXPECT_EQ(file.opens, file.closes);
    return result;
  }

  SheetValue cell(int sheet, int row, int column) const { return office.files.at(kWorkbook).cell(sheet, row, column); }
  // Matches a call name exactly against the fake office's call log.
  bool logged(const std::string& call) const {
    return std::find(office.log.begin(), office.log.end(), call) != office.log.end();
  }
  // Flattens the strings of every event-log entry so a single message can be searched.
  std::vector<std::string> eventLog() const {
    std::vector<std::string> texts;
    for (const auto& entry : context.log().entries) {
      for (const auto& s : entry.strings) texts.push_back(s);
    }
    return texts;
  }
  bool eventLogged(const std::string& text) const {
    const auto texts = eventLog();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }

  services::TestContext context;
  engine::testing::RecordingRunPage page;
  FakeSorrelFile file = recording(kEventKind);
  platform::FakeSpreadsheetOffice office;
};

TEST_F(SorrelTemplateTest, EventFileWritesEveryChannelsValuesAndAlarmStates) {
  // The list names only channel 2, but an event file still writes every channel's samples and
  // alarm states.
  context->options.channellist = {"2"};
  context->options.scaleinfoinclusive = true;
  ASSERT_EQ(0, fill(false));
  EXPECT_EQ(text("S77"), cell(1, 1, 2));
  EXPECT_EQ(text("RUN0815.vae"), cell(1, 2, 2));
  EXPECT_EQ(text("Boiler"), cell(1, 3, 2));
  EXPECT_EQ(number(1), cell(1, 4, 2));
  EXPECT_EQ(number(3), cell(1, 5, 2));
  EXPECT_EQ(text("LOT 42"), cell(1, 7, 2));
  EXPECT_EQ(text("anna"), cell(1, 8, 2));
  EXPECT_EQ(text("eight"), cell(1, 9, 2));
  EXPECT_EQ(text(kTag), cell(1, 10, 2));
  EXPECT_EQ(text("CH002"), cell(1, 11, 2));  // an empty tag gives way to the identifier
  EXPECT_EQ(text("CH201"), cell(1, 12, 2));
  // Scale keys: numbers; channel 0 of an event file carries the headings.
  EXPECT_EQ(text("Color"), cell(1, 13, 2));
  EXPECT_EQ(number(0), cell(1, 14, 2));
  EXPECT_EQ(number(3000), cell(1, 15, 2));
  EXPECT_EQ(number(0), cell(1, 16, 2));
  EXPECT_EQ(number(0), cell(1, 17, 2));
  EXPECT_EQ(number(3), cell(1, 18, 2));

  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE(s);
    EXPECT_TRUE(std::holds_alternative<std::string>(cell(2, 5 + s, 1)));
    EXPECT_EQ(number(s + 0.1), cell(2, 5 + s, 2));  // ten times s plus one, at one decimal
    // 1500 on the 0 to 3000 decade scale: 10^(1500 / 1000) ≈ 31.62.
    EXPECT_NEAR(31.62, std::get<double>(cell(2, 5 + s, 4)), 0.01);
    EXPECT_EQ(number(10 * s + 3), cell(2, 5 + s, 6));
    // Alarm states of every channel, whatever the list: channel 1's only on sheet 2.
    EXPECT_EQ(text(std::to_string(s)), cell(2, 5 + s, 8));
    EXPECT_EQ(text(std::to_string(s + 1)), cell(1, 30 + s, 9));
    EXPECT_EQ(text(std::to_string(s + 2)), cell(2, 5 + s, 10));
  }
  EXPECT_EQ(SheetValue{}, cell(2, 5, 3));  // an event file has no maximum column
  // Only three samples, so row 8 (one past rows 5 to 7) stays empty.
  EXPECT_EQ(SheetValue{}, cell(2, 8, 2));
  EXPECT_EQ(1, file.opens);
  EXPECT_EQ("", context.errorLog());
}

TEST_F(SorrelTemplateTest, DisplayFileWritesTheListedChannelsMinimumMaximumAndAlarmState) {
  // The display kind writes minimum (column 4) and maximum (column 5) for listed channel 2 only;
  // the other channels' data and Data-sheet alarm columns stay empty.
  file = recording(kDisplayKind);
  context->options.channellist = {"2"};
  context->options.scaleinfoinclusive = true;
  ASSERT_EQ(0, fill(false));
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE(s);
    EXPECT_NEAR(31.62, std::get<double>(cell(2, 5 + s, 4)), 0.01);
    // The maximum comes from the second value 1600: 10^1.6 ≈ 39.81.
    EXPECT_NEAR(std::pow(10.0, 1600.0 / 1000), std::get<double>(cell(2, 5 + s, 5)), 0.01);
    EXPECT_EQ(text(std::to_string(s + 1)), cell(1, 30 + s, 9));
    EXPECT_EQ(SheetValue{}, cell(2, 5 + s, 2));
    EXPECT_EQ(SheetValue{}, cell(2, 5 + s, 8));
    EXPECT_EQ(SheetValue{}, cell(2, 5 + s, 6));
    EXPECT_EQ(SheetValue{}, cell(2, 5 + s, 10));
  }
  // Names of every channel; scale keys of the listed ones, never channel 0.
  EXPECT_EQ(text(kTag), cell(1, 10, 2));
  EXPECT_EQ(text("CH201"), cell(1, 12, 2));
  EXPECT_EQ(SheetValue{}, cell(1, 13, 2));
  EXPECT_EQ(SheetValue{}, cell(1, 14, 2));
  EXPECT_EQ(number(3000), cell(1, 15, 2));
}

TEST_F(SorrelTemplateTest, LogChannelWithEqualBoundsGetsEmptyCellsAndOneReport) {
  // With scaleHigh equal to scaleLow the log scale has no span, so its cells stay empty.
  file.channels[1].scaleHigh = 0;
  ASSERT_EQ(0, fill(false));
  for (int s = 0; s < 3; ++s) EXPECT_EQ(SheetValue{}, cell(2, 5 + s, 4));
  // The other channels are still written: sample 1 of channel 1 is 1.1.
  EXPECT_EQ(number(1.1), cell(2, 5 + 1, 2));
  const std::string log = context.errorLog();
  ASSERT_NE(std::string::npos, log.find("fkt_logvalue"));
  // Three failing samples yield a single fkt_logvalue report, because the first and last
  // occurrences coincide.
  EXPECT_EQ(log.find("fkt_logvalue"), log.rfind("fkt_logvalue"));
}

// A damaged file without force: the six opening keys, result 1; the main
// workbook warns in the event log when the service started the program, the
// separate one says nothing.
TEST_F(SorrelTemplateTest, DamagedFileWithoutForceKeepsTheOpeningKeys) {
  // A nonzero crc marks the file as damaged.
  file.crc = 1;
  const std::string warning = std::string("CRC Error: Check file: ") + kSource;
  for (const bool separate : {false, true}) {
    for (const bool service : {false, true}) {
      SCOPED_TRACE(std::to_string(separate) + std::to_string(service));
      context->startup.STARTSFROMSERVICE = service;
      // Clearing the entries between passes lets eventLogged() see only this run's warning.
      context.log().entries.clear();
      file.opens = file.closes = 0;
      office.files[kWorkbook] = reportBook();
      ASSERT_EQ(1, fill(separate));
      EXPECT_EQ(text("RUN0815.vae"), cell(1, 2, 2));
      // The software key holds some text, and the serial and message keys stay empty.
      EXPECT_TRUE(std::holds_alternative<std::string>(cell(1, 6, 2)));
      EXPECT_EQ(SheetValue{}, cell(1, 1, 2));
      EXPECT_EQ(SheetValue{}, cell(1, 3, 2));
      // The workbook is still saved and the reader closed even though the entry returns 1.
      EXPECT_TRUE(logged("save"));
      EXPECT_EQ(1, file.closes);
      EXPECT_EQ(service && !separate, eventLogged(warning));
    }
  }
  EXPECT_EQ("", context.errorLog());

  office.files[kWorkbook] = reportBook();
  file.opens = file.closes = 0;
  // With force the damaged file succeeds: the message carries the damage suffix and samples are
  // written.
  ASSERT_EQ(0, fill(false, true));
  EXPECT_EQ(text("Boiler <File damaged [CRC Error]>"), cell(1, 3, 2));
  EXPECT_EQ(number(0.1), cell(2, 5, 2));
}

TEST_F(SorrelTemplateTest, FileKindWithoutSamplesWritesHeaderBatchAndListsAndFailsWhenSamplesAreAsked) {
  // A device code with no samples: header, batch and eventcount are written but no channel or data
  // keys; asking for measurements then fails the file.
  file.deviceCode = 0x10;
  for (const bool samples : {true, false}) {
    SCOPED_TRACE(samples);
    context->options.measurementsinclusive = samples;
    office.files[kWorkbook] = reportBook();
    file.opens = file.closes = 0;
    ASSERT_EQ(samples ? 1 : 0, fill(false));
    EXPECT_EQ(text("S77"), cell(1, 1, 2));
    EXPECT_EQ(text("LOT 42"), cell(1, 7, 2));
    EXPECT_EQ(number(0), cell(1, 17, 2));
    EXPECT_EQ(SheetValue{}, cell(1, 10, 2));  // no channel key
    EXPECT_EQ(SheetValue{}, cell(2, 5, 2));
    EXPECT_TRUE(logged("save"));
  }
}

TEST_F(SorrelTemplateTest, RefusedFileOrFailedReadFailsTheFileAndClosesTheReader) {
  struct Case {
    const char* label;
    std::int32_t openStatus, failingCall, failDataFrom;
  };
  // failingCall selects the library call that fails, following each label; failDataFrom makes
  // sample reads fail from that index, and INT32_MAX never triggers.
  const Case cases[] = {{"refused by the library", 3, 0, INT32_MAX},
                        {"header read fails", 0, 2, INT32_MAX},
                        {"batch read fails", 0, 4, INT32_MAX},
                        {"sample read fails", 0, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh recording also resets the open and close counters for each case.
    file = recording(kEventKind);
    file.openStatus = c.openStatus;
    file.failingCall = c.failingCall;
    file.failDataFrom = c.failDataFrom;
    office.files[kWorkbook] = reportBook();
    ASSERT_EQ(1, fill(false));
    // The report names both the procedure and its module.
    EXPECT_NE(std::string::npos, context.errorLog().find("procedure fkt_SorrelconvertXLSTPL of Modul "
                                                         "mod_convertexceltemplateSorrel fkt_SorrelconvertXLSTPL("));
  }
}

// The lists in the separate workbook: the channel numbers as texts, levels
// and statuses as the binding hands them, the end anchors found and left.
TEST_F(SorrelTemplateTest, SeparateWorkbookListsAlarmsWithChannelTextsAndStatuses) {
  auto& o = context->options;
  o.alarminclusive = true;
  o.messageinclusive = true;
  // Channel texts come from the identifiers: "CH012" gives "12" and "CH101" gives "101"; channels
  // -1 and 9, out of range, give "0".
  file.channels[1].identifier = "CH012";
  file.channels[2].identifier = "CH101";
  // The library counts channels from 0 and gives -1 for every channel.
  file.alarms = {FakeSorrelAlarm{.channel = 0, .position = 4, .seconds = k20090615, .levelBit = 16, .status = 1},
                 FakeSorrelAlarm{.channel = 1, .position = 5, .seconds = k20090615, .levelBit = 0, .type = 2,
                                 .status = 2},
                 FakeSorrelAlarm{.channel = -1, .position = 6, .seconds = k20090615, .levelBit = 2, .status = 3},
                 FakeSorrelAlarm{.channel = 9, .position = 7, .seconds = k20090615, .levelBit = 4, .status = 9},
                 FakeSorrelAlarm{.channel = 2, .position = 8, .seconds = k20090615, .levelBit = 8, .status = 1}};
  file.messages = {{.position = 3, .user = "OP1", .number = 0, .text = "Valve open", .kind = 2,
                    .seconds1 = k20090615, .seconds2 = k20090615}};
  FakeWorkbook book;
  book.names = {at("alchannelno", 1, 10, 1), at("allevel", 1, 10, 2),    at("altypeshort", 1, 10, 3),
                at("alstartno", 1, 10, 4),   at("alstatus", 1, 10, 5),   at("alenddate", 1, 10, 6),
                at("alendno", 1, 10, 7),     at("eventcount", 1, 1, 1), at("extchannelcount", 1, 2, 1),
                at("evmessage", 1, 20, 1),   at("evtype", 1, 20, 2),    at("ch1data", 1, 3, 1)};
  book.cells[{1, 10, 6}] = std::string("kept");
  // The end-date and end-number anchors carry comments. After the run every comment is gone, the
  // first row keeps "kept", and the rows below are not written.
  book.comments = {{1, 10, 6}, {1, 10, 7}};
  office.files[kWorkbook] = book;

  ASSERT_EQ(0, fill(true));
  const char* channels[] = {"1", "12", "0", "0", "101"};
  const double levels[] = {1234, 0, 2, 3, 4};
  // Statuses 1, 2, 3 and 9 map to "ON", "OFF", "ACK" and "UNKNOWN".
  const char* statuses[] = {"ON", "OFF", "ACK", "UNKNOWN", "ON"};
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(text(channels[k]), cell(1, 10 + k, 1));
    EXPECT_EQ(number(levels[k]), cell(1, 10 + k, 2));
    // The start number is each alarm's position, 4 to 8.
    EXPECT_EQ(number(4 + k), cell(1, 10 + k, 4));
    EXPECT_EQ(text(statuses[k]), cell(1, 10 + k, 5));
  }
  EXPECT_EQ(text("H"), cell(1, 10, 3));
  // Type 2 gives "L", while the default type gives "H".
  EXPECT_EQ(text("L"), cell(1, 11, 3));
  EXPECT_EQ(text("kept"), cell(1, 10, 6));
  EXPECT_EQ(SheetValue{}, cell(1, 11, 6));
  EXPECT_EQ(SheetValue{}, cell(1, 10, 7));
  EXPECT_TRUE(office.files.at(kWorkbook).comments.empty());
  EXPECT_EQ(number(1), cell(1, 1, 1));
  EXPECT_EQ(number(1), cell(1, 2, 1));
  EXPECT_EQ(text("Valve open"), cell(1, 20, 1));
  // Message kind 2 is expected as "Remote entry".
  EXPECT_EQ(text("Remote entry"), cell(1, 20, 2));
  EXPECT_EQ(SheetValue{}, cell(1, 3, 1));  // no sample rows in the separate workbook
  EXPECT_EQ(1, file.opens);
  EXPECT_EQ("", context.errorLog());
}

TEST_F(SorrelTemplateTest, MainWorkbookTakesTheListsThroughTheOpenReader) {
  // "0" sends the alarm list into the main workbook through the same reader, so it opens only
  // once.
  context->options.excelsourcefilealarmseparate = "0";
  context->options.alarminclusive = true;
  file.alarms = {FakeSorrelAlarm{.channel = 2, .position = 2, .seconds = k20090615}};
  auto book = reportBook();
  book.names.push_back(at("alchannelno", 1, 40, 1));
  book.names.push_back(at("evmessage", 1, 50, 1));
  book.comments = {{1, 50, 1}};
  office.files[kWorkbook] = book;
  ASSERT_EQ(0, fill(false));
  // Library channel 2 is the third channel, CH201, so its text is "201".
  EXPECT_EQ(text("201"), cell(1, 40, 1));
  // No messages, so eventcount is written as 0.
  EXPECT_EQ(number(0), cell(1, 17, 2));
  EXPECT_EQ(1, file.opens);
  // No message row, yet the message anchor is looked up and loses its comment.
  EXPECT_EQ(SheetValue{}, cell(1, 50, 1));
  EXPECT_TRUE(office.files.at(kWorkbook).comments.empty());
}

}  // namespace
}  // namespace qm::templates
