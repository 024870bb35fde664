/*
 * Fills template workbooks from a fake recording file through the two conversion entries.
 * fkt_LumoconvertXLSTPLALML fills the separate alarm-and-message workbook, and
 * fkt_LumoconvertXLSTPL fills the main workbook. Each fixture places a named workbook in the fake
 * office, builds an EngineContext around the fake file's functions and reads cells back from the
 * stored workbook. Every fill must end with the session dropped and each open of the file matched
 * by a close. The cases vary the file's kind, batch, scale, time window, channel selection and
 * damage.
 */
#include "app/template/lumo/lumo_template.h"

#include <gtest/gtest.h>

#include "app/bindings/lumo/tests/fake_lumo_library.h"
#include "app/engine/names/output_names.h"
#include "app/services/program/tests/test_context.h"
#include "platform/spreadsheet/fake_spreadsheet.h"

namespace qm::templates {
namespace {

using bindings::test::FakeLumoFile;
using platform::CellRange;
using platform::DefinedName;
using platform::FakeWorkbook;
using platform::SheetValue;

// The source path carries folders, but only its file name, RUN5.lds, is expected in the filename
// cell.
constexpr char kSource[] = "/data/RUN5.lds";
constexpr char kTarget[] = "/out/RUN5_AL_ML";
// Filled in the target folder's work folder, renamed by the conversion entry.
const std::string kWorkbook = engine::writtenWorkbook("/out/RUN5_AL_ML.xlsx");
constexpr std::uint32_t k20090615 = 1'245'024'000;

// Single-cell defined name with workbook scope; sheet defaults to 1.
DefinedName at(const std::string& name, int row, int column, int sheet = 1) {
  return {name, 0, CellRange{sheet, row, column, row, column}};
}

SheetValue text(const std::string& value) { return value; }
SheetValue number(double value) { return value; }

// Channels 3 and 7; two alarms (of the second channel, and of none), three
// messages, seven control-mode records and two PV events.
FakeLumoFile recording() {
  FakeLumoFile file;
  file.serial = "L1";
  // measuring, records, alarms, messages, controlModes and events are the counts the fill reads;
  // the record vectors hold the entries behind the alarm and message counts.
  file.measuring = 2;
  file.records = 5;
  file.firstSeconds = k20090615;
  file.lastSeconds = k20090615 + 4;
  file.startKind = 1;
  file.stopKind = 2;
  file.channels.resize(2);
  file.channels[0].name = "CH003";
  file.channels[1].name = "CH007";
  file.alarms = 2;
  // The first alarm points at channel position 1, which is CH007. The second has index -1, meaning
  // no channel.
  file.alarmRecords = {{.channelIndex = 1, .level = 2, .onIndex = 4, .onSeconds = k20090615 + 4},
                       {.channelIndex = -1, .onIndex = 5, .onSeconds = k20090615 + 5}};
  file.messages = 3;
  for (int k = 0; k < 3; ++k) {
    // dataIndex and attributeB both run 0, 1, 2 while attributeA stays 2, so the expected numbers
    // are k+1 and 2 for every row.
    file.messageRecords.push_back({.dataIndex = k, .attributeA = 2, .attributeB = k, .seconds = k20090615,
                                   .text = "M" + std::to_string(k)});
  }
  file.controlModes = 7;
  file.events = 2;
  return file;
}

FakeWorkbook listBook() {
  FakeWorkbook book;
  book.names = {at("serialno", 1, 1),      at("filename", 1, 2),       at("eventcount", 1, 3),
                at("ctrleventcount", 1, 4), at("pveventcount", 1, 5),  at("startedby", 1, 6),
                at("alchannelno", 10, 1),  at("allevel", 10, 2),       at("alstartno", 10, 3),
                at("evmessage", 20, 1),    at("evmessageno", 20, 2),   at("evgroupno", 20, 3)};
  // Comments sit on the evmessage and evgroupno anchors, so the test can see whether the fill
  // removes them.
  book.comments = {{1, 20, 1}, {1, 20, 3}};
  return book;
}

class LumoTemplateTest : public ::testing::Test {
 protected:
  LumoTemplateTest() {
    // Both list options are on, so the fixture's fills write the alarm and message lists.
    context->options.alarminclusive = true;
    context->options.messageinclusive = true;
    office.files[kWorkbook] = listBook();
  }

  std::int16_t fill() {
    // The empty braces leave the engine's other collaborators default; only the file functions
    // come from the fake recording.
    engine::EngineContext engine(*context, {}, {}, {}, {}, bindings::test::fakeLumoFunctions(file));
    ExcelSession excel(*context);
    // The extension is set by hand because these fills skip the format step that would choose it.
    excel.targetextension = ".xlsx";
    const std::int16_t result = fkt_LumoconvertXLSTPLALML(engine, office, excel, kSource, kTarget, false);
    EXPECT_EQ(nullptr, excel.excelapp);
    EXPECT_EQ(file.opens, file.closes);
    return result;
  }

  // Reads sheet 1 of the stored workbook; at() throws if the fill never stored it.
  SheetValue cell(int row, int column) const { return office.files.at(kWorkbook).cell(1, row, column); }

  services::TestContext context;
  FakeLumoFile file = recording();
  platform::FakeSpreadsheetOffice office;
};

TEST_F(LumoTemplateTest, SeparateWorkbookListsAlarmsAndMessagesAndKeepsTheLongerCounts) {
  ASSERT_EQ(0, fill());
  EXPECT_EQ(text("L1"), cell(1, 1));
  // eventcount takes the message count 3. ctrleventcount and pveventcount also end in
  // "eventcount", but they keep their own counts, 7 and 2.
  EXPECT_EQ(number(3), cell(1, 3));
  EXPECT_EQ(number(7), cell(1, 4));  // the message count never reaches the longer keys
  EXPECT_EQ(number(2), cell(1, 5));
  EXPECT_FALSE(std::get<std::string>(cell(1, 6)).empty());
  // The first alarm's channel position 1 maps to CH007, which is written as its number, 7. The
  // next row holds 0 for the alarm without a channel.
  EXPECT_EQ(number(7), cell(10, 1));  // the channel at the alarm's position
  EXPECT_EQ(number(0), cell(11, 1));  // none
  EXPECT_EQ(number(4), cell(10, 3));
  // Message rows start at the evmessage anchor, row 20, one row per message: its text, its number
  // counted from 1 and its group number.
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(text("M" + std::to_string(k)), cell(20 + k, 1));
    EXPECT_EQ(number(k + 1), cell(20 + k, 2));
    EXPECT_EQ(number(2), cell(20 + k, 3));
  }
  // A single open means the file is read once for all the keys and both lists.
  EXPECT_EQ(1, file.opens);
  EXPECT_EQ("", context.errorLog());
}

TEST_F(LumoTemplateTest, MessageAnchorsLoseTheirCommentsWithoutAMessage) {
  // Both the count and the records are cleared, so neither path can produce a message row.
  file.messages = 0;
  file.messageRecords.clear();
  ASSERT_EQ(0, fill());
  EXPECT_EQ(number(0), cell(1, 3));
  EXPECT_EQ(SheetValue{}, cell(20, 1));
  // Both anchor comments are removed even though no message row is written.
  EXPECT_TRUE(office.files.at(kWorkbook).comments.empty());
}

TEST_F(LumoTemplateTest, DamagedOrUnreadableFileKeepsTheOpeningKeys) {
  struct Case {
    const char* label;
    std::int32_t crc, openStatus;
    const char* report;  // the reading's own words; none for a damaged file
  };
  // A nonzero crc marks a damaged file. That case must fail silently, while the library's refusal
  // is logged with the reading's own words.
  const Case cases[] = {{"damaged, from the scheduler", 1, 0, nullptr},
                        {"refused by the library", 0, LUMO_STATUS_CANNOT_OPEN, "the file cannot be read as a Lumo file"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The file and workbook are reset per case, because the previous fill has already written into
    // the workbook.
    file = recording();
    file.crc = c.crc;
    file.openStatus = c.openStatus;
    office.files[kWorkbook] = listBook();
    ASSERT_EQ(1, fill());
    // Only the filename key is written before the reading stops. The serial, alarm list and event
    // count stay empty.
    EXPECT_EQ(text("RUN5.lds"), cell(1, 2));
    EXPECT_EQ(SheetValue{}, cell(1, 1));
    EXPECT_EQ(SheetValue{}, cell(10, 1));
    EXPECT_EQ(SheetValue{}, cell(1, 3));
    // The entry's name appears in the error log exactly when a report is expected, so a damaged
    // file leaves no log entry.
    EXPECT_EQ(c.report != nullptr, context.errorLog().find("fkt_LumoconvertXLSTPLALML(") != std::string::npos);
    if (c.report) {
      EXPECT_NE(std::string::npos, context.errorLog().find(c.report));
    }
  }
}

constexpr char kMainTarget[] = "/out/RUN5";
// Filled in the target folder's work folder, renamed by the conversion entry.
const std::string kMainWorkbook = engine::writtenWorkbook("/out/RUN5.xlsx");
// kMath1 and kMath2 index the channel table; the channels at those positions are named CH031 and
// CH032.
constexpr std::size_t kMath1 = 3;  // table position of the first math channel
constexpr std::size_t kMath2 = 4;

// Header and batch keys, the scale keys of channel 0 and of the first math
// channel, channel keys, the data and alarm-state anchors of channels 1,
// 31 and 32 (channel 2 has none; each display maximum has the column right
// of its anchor; channel 32's alarm states on a second sheet) and the list
// anchors.
FakeWorkbook mainBook() {
  // Ten batch keys placed down column 1 from row 40, in the order the batch test expects.
  static const char* const kBatch[] = {"batchstartuser", "batchstopuser", "batchname",        "batchno",
                                       "batchcomment1",  "batchcomment2", "batchcomment3",    "batchapplication",
                                       "batchsupervisor", "batchmanager"};
  FakeWorkbook book;
  book.sheets = {{"Report"}, {"States"}};
  for (int k = 0; k < 10; ++k) book.names.push_back(at(kBatch[k], 40 + k, 1));
  // Row 1 holds the header, row 2 the scale keys, row 3 the channel keys and row 5 the data
  // anchors. Row 30 holds the alarm list and row 35 the message list. Only ch32's alarm-state
  // anchor sits on sheet 2, row 3, column 1.
  for (const auto& name :
       {at("serialno", 1, 1), at("filename", 1, 2), at("filetype", 1, 3), at("extchannelcount", 1, 4),
        at("ctrlchannelcount", 1, 5), at("ctrleventcount", 1, 6), at("pveventcount", 1, 7), at("startedby", 1, 8),
        at("stoppedby", 1, 9), at("eventcount", 1, 10), at("ch0color", 2, 1), at("ch0scalemin", 2, 2),
        at("ch0scalemax", 2, 3), at("ch0zonemin", 2, 4), at("ch31scalemin", 2, 5), at("ch31scalemax", 2, 6),
        at("ch31logmax", 2, 7), at("ch31zonemin", 2, 8), at("ch1no", 3, 1), at("ch31no", 3, 2),
        at("ch32name", 3, 3), at("ch2name", 3, 4), at("measdate", 5, 1), at("ch1data", 5, 2), at("ch1al", 5, 4),
        at("ch31data", 5, 5), at("ch31al", 5, 7), at("ch32data", 5, 8), at("qmk2ch32al", 3, 1, 2),
        at("alchannelno", 30, 1), at("evmessage", 35, 1)}) {
    book.names.push_back(name);
  }
  return book;
}

// An event file of 3 measured channels (CH002 tagged TI2) and 2 math
// channels (CH031 logarithmic over decades 1 to 3 on 0 to 100), ten
// records a second apart, channel 1 in alarm at record 2; a batch; the
// lists of recording().
FakeLumoFile mainRecording() {
  FakeLumoFile file = recording();
  // Starts from recording() so the alarm and message lists carry over, then widens to five
  // channels and ten records.
  file.measuring = 3;
  file.math = 2;
  file.external = 1;
  file.control = 2;
  file.records = 10;
  file.lastSeconds = k20090615 + 9;
  file.channels.assign(5, {});
  const char* names[] = {"CH001", "CH002", "CH003", "CH031", "CH032"};
  for (std::size_t p = 0; p < 5; ++p) file.channels[p].name = names[p];
  file.channels[1].tag = "TI2";
  auto& log = file.channels[kMath1];
  log.scaleKind = 3;
  log.logScale = 1;
  log.logLow = 1;
  log.logHigh = 3;
  // One decimal place makes CH032's raw 10r appear as r, for example 30 as 3.
  file.channels[kMath2].decimals = 1;
  // Each record gives every channel the value 10r and second value 10r+5, with no alarm bits.
  // CH031 is then set to 50 and 100 for every record.
  for (int r = 0; r < file.records; ++r) {
    file.seconds.push_back(k20090615 + static_cast<std::uint32_t>(r));
    file.eighths.push_back(0);
    for (auto& channel : file.channels) {
      channel.values.push_back(10 * r);
      channel.secondValues.push_back(10 * r + 5);
      channel.alarmBits.push_back(0);
    }
    file.channels[kMath1].values.back() = 50;
    file.channels[kMath1].secondValues.back() = 100;
  }
  // Alarm bits 5 on channel 1 at record 2, which reappear as the text "5" in its alarm column.
  file.channels[0].alarmBits[2] = 5;
  file.textsPresent = 1;
  file.batchName = "Batch B";
  file.batchNumber = 21;
  file.batchTexts = {"App", "Sup", "Man"};
  file.startUser = "Ann";
  file.stopUser = "Bo";
  // comments[0] is the first batch comment; the other two stay empty.
  file.comments[0].text = "first";
  return file;
}

class LumoMainTemplateTest : public LumoTemplateTest {
 protected:
  LumoMainTemplateTest() {
    auto& o = context->options;
    o.measurementsinclusive = true;
    o.scaleinfoinclusive = true;
    // "0" keeps the alarm and message lists in this workbook rather than a separate one, and "ALL"
    // selects every channel.
    o.excelsourcefilealarmseparate = "0";
    o.channellist = {"ALL"};
    office.files[kMainWorkbook] = mainBook();
  }

  std::int16_t fillMain(bool force = false) {
    engine::EngineContext engine(*context, {}, {}, {}, {}, bindings::test::fakeLumoFunctions(file));
    ExcelSession excel(*context);
    excel.targetextension = ".xlsx";
    // `force` is handed to the entry as its last argument; the tests here all leave it false.
    const std::int16_t result = fkt_LumoconvertXLSTPL(engine, office, excel, kSource, kMainTarget, force);
    EXPECT_EQ(nullptr, excel.excelapp);
    EXPECT_EQ(file.opens, file.closes);
    return result;
  }

  SheetValue mainCell(int row, int column, int sheet = 1) const {
    return office.files.at(kMainWorkbook).cell(sheet, row, column);
  }

  // Counts occurrences of `what` in the error log, stepping one character past each match, so
  // repeated reports are counted and not collapsed.
  std::size_t reports(const std::string& what) const {
    std::size_t count = 0;
    const std::string log = context.errorLog();
    for (auto at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++count;
    return count;
  }
};

TEST_F(LumoMainTemplateTest, EventFileFillsHeaderBatchChannelsSamplesAlarmStatesAndLists) {
  file = mainRecording();
  ASSERT_EQ(0, fillMain());
  EXPECT_EQ("", context.errorLog());
  EXPECT_EQ(1, file.opens);
  const std::vector<SheetValue> header{text("L1"), text("RUN5.lds"), text("Event File"), number(1), number(2),
                                       number(7),  number(2),        text("[USER]"),     text("[REMOTE]"), number(3)};
  for (int k = 0; k < 10; ++k) EXPECT_EQ(header[k], mainCell(1, 1 + k)) << k;
  // The batch texts as the binding hands them out, the supervisor and manager among them.
  const std::vector<SheetValue> batch{text("Ann"),   text("Bo"), text("Batch B"), number(21), text("first"),
                                      text(""),      text(""),   text("App"),     text("Sup"), text("Man")};
  for (int k = 0; k < 10; ++k) EXPECT_EQ(batch[k], mainCell(40 + k, 1)) << k;
  // Channel 0: no scale headings, zero limits; the first math channel's limits as numbers.
  EXPECT_EQ(text("Color"), mainCell(2, 1));
  EXPECT_EQ(number(0), mainCell(2, 2));
  EXPECT_EQ(number(0), mainCell(2, 3));
  EXPECT_EQ(text("Zone min"), mainCell(2, 4));
  EXPECT_EQ(number(0), mainCell(2, 5));
  EXPECT_EQ(number(100), mainCell(2, 6));
  EXPECT_EQ(number(3), mainCell(2, 7));
  EXPECT_EQ(text(""), mainCell(2, 8));
  // Key numbers 1, 2, 3, 31, 32.
  EXPECT_EQ(text("CH1"), mainCell(3, 1));
  EXPECT_EQ(text("CH31"), mainCell(3, 2));
  EXPECT_EQ(text("CH032"), mainCell(3, 3));
  EXPECT_EQ(text("TI2"), mainCell(3, 4));
  // Rows 5 to 14 hold the ten records. The alarm columns hold text, not numbers, and ch32's alarm
  // states run on sheet 2 from row 3.
  for (int r = 0; r < 10; ++r) {
    SCOPED_TRACE(r);
    EXPECT_NE(SheetValue{}, mainCell(5 + r, 1));
    EXPECT_EQ(number(10 * r), mainCell(5 + r, 2));
    EXPECT_EQ(text(r == 2 ? "5" : "0"), mainCell(5 + r, 4));
    EXPECT_EQ(number(100), mainCell(5 + r, 5));  // 50 on 0 to 100 over decades 1 to 3
    EXPECT_EQ(text("0"), mainCell(5 + r, 7));
    EXPECT_EQ(number(r), mainCell(5 + r, 8));
    EXPECT_EQ(text("0"), mainCell(3 + r, 1, 2));
  }
  // Row 15 stays empty after ten records, and the column right of ch1data holds no maximum for an
  // event file.
  EXPECT_EQ(SheetValue{}, mainCell(15, 2));
  EXPECT_EQ(SheetValue{}, mainCell(5, 3));  // no maximum beside an event file's value
  // In this table the first alarm's position 1 is CH002, so the alarm list shows 2 where the
  // separate workbook showed 7.
  EXPECT_EQ(number(2), mainCell(30, 1));    // the channel at the first alarm's position
  EXPECT_EQ(text("M0"), mainCell(35, 1));
}

TEST_F(LumoMainTemplateTest, DisplayFileWritesMinimumMaximumAndAlarmStateOfSelectedChannels) {
  file = mainRecording();
  file.typeWord = 0x05010002;
  file.eventFile = false;
  // Selecting only channel 31 blanks the data of channels 1 and 32, while the key and scale cells
  // are still written.
  context->options.channellist = {"31"};
  ASSERT_EQ(0, fillMain());
  EXPECT_EQ(text("Display File"), mainCell(1, 3));
  EXPECT_EQ(SheetValue{}, mainCell(2, 1));  // no headings on a display file
  EXPECT_EQ(number(0), mainCell(2, 5));
  EXPECT_EQ(text("CH1"), mainCell(3, 1));
  EXPECT_EQ(SheetValue{}, mainCell(5, 2));
  EXPECT_EQ(SheetValue{}, mainCell(5, 4));
  EXPECT_EQ(number(100), mainCell(5, 5));
  // The minimum comes from the values (50, giving 100) and the maximum from the second values
  // (100, giving 1000).
  EXPECT_EQ(number(1000), mainCell(5, 6));  // 100 is the top decade
  EXPECT_EQ(text("0"), mainCell(5, 7));
  EXPECT_EQ(SheetValue{}, mainCell(5, 8));
}

TEST_F(LumoMainTemplateTest, EveryFileOfARunStartsAtTheAnchorRows) {
  // With this window the first written row holds record 2 (value 20 with its alarm "5"). The last
  // is record 9 (value 90) in row 12, with row 13 empty.
  context->options.TimeSelect = "1";
  context->options.TimeStart = "00:00:02";
  context->options.TimeStop = "23:00:00";
  // Two runs on fresh workbooks make sure the second fill starts at the anchor rows again, not
  // below where the first one stopped.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    file = mainRecording();
    office.files[kMainWorkbook] = mainBook();
    ASSERT_EQ(0, fillMain());
    EXPECT_EQ(number(20), mainCell(5, 2));
    EXPECT_EQ(text("5"), mainCell(5, 4));
    EXPECT_EQ(number(90), mainCell(12, 2));
    EXPECT_EQ(SheetValue{}, mainCell(13, 2));
  }
}

TEST_F(LumoMainTemplateTest, LogChannelWithoutScaleSpanStaysEmptyWithOneReport) {
  file = mainRecording();
  // Raising scaleLow to 100 leaves CH031 with no span, so its log values cannot be computed.
  file.channels[kMath1].scaleLow = 100;
  ASSERT_EQ(0, fillMain());
  // One report for the whole fill, not one per record.
  EXPECT_EQ(1u, reports("fkt_logvalue of Modul DllSorrelFileAccess"));
  // CH031's column stays empty for every record, while its alarm column and the other channels are
  // still written to row 14.
  for (int r = 0; r < 10; ++r) EXPECT_EQ(SheetValue{}, mainCell(5 + r, 5)) << r;
  EXPECT_EQ(text("0"), mainCell(5, 7));
  EXPECT_EQ(number(90), mainCell(14, 2));
}

TEST_F(LumoMainTemplateTest, FileWithoutBatchWritesItsStartAndStopKindsOnly) {
  file = mainRecording();
  // Without a batch record the start and stop cells read [KEY], every batch row stays empty, and
  // the samples are still written.
  file.batchStatus = LUMO_STATUS_NO_RECORD;
  ASSERT_EQ(0, fillMain());
  EXPECT_EQ(text("[KEY]"), mainCell(1, 8));
  EXPECT_EQ(text("[KEY]"), mainCell(1, 9));
  for (int k = 0; k < 10; ++k) EXPECT_EQ(SheetValue{}, mainCell(40 + k, 1)) << k;
  EXPECT_EQ(number(0), mainCell(5, 2));
}

// A TLOG or unknown kind has no data layout: header, batch and lists, and
// a failure when samples are asked for; a damaged file from the scheduler
// keeps its opening keys alone.
TEST_F(LumoMainTemplateTest, KindWithoutSamplesAndDamagedFile) {
  struct Case {
    const char* label;
    std::int32_t typeWord, crc;
    bool measurements;
    std::int16_t result;
    const char* kind;
  };
  // A TLOG file asked for samples fails with result 1 but still fills header, batch and lists;
  // without samples it succeeds. An unknown type word writes an empty kind. The damaged file
  // writes only its file name.
  const Case cases[] = {{"TLOG, samples asked for", 0x05010003, 0, true, 1, "TLOG File"},
                        {"TLOG, no samples asked for", 0x05010003, 0, false, 0, "TLOG File"},
                        {"unknown kind", 0x05010009, 0, false, 0, ""},
                        {"damaged", 0x05010001, 1, true, 1, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    file = mainRecording();
    file.typeWord = c.typeWord;
    file.crc = c.crc;
    // The workbook is replaced per case, so cells from an earlier case cannot satisfy a later
    // check.
    context->options.measurementsinclusive = c.measurements;
    office.files[kMainWorkbook] = mainBook();
    ASSERT_EQ(c.result, fillMain());
    EXPECT_EQ(text("RUN5.lds"), mainCell(1, 2));
    const bool filled = c.kind != nullptr;
    EXPECT_EQ(filled ? text(c.kind) : SheetValue{}, mainCell(1, 3));
    EXPECT_EQ(filled ? text("Batch B") : SheetValue{}, mainCell(42, 1));
    EXPECT_EQ(filled ? number(2) : SheetValue{}, mainCell(30, 1));
    // No case writes key numbers or samples.
    EXPECT_EQ(SheetValue{}, mainCell(3, 1));
    EXPECT_EQ(SheetValue{}, mainCell(5, 2));
  }
  // The failure is reported under the module's procedure text.
  EXPECT_NE(std::string::npos,
            context.errorLog().find("procedure fkt_LumoconvertXLSTPL of Modul mod_convertexceltemplateLumo "
                                    "fkt_LumoconvertXLSALML(/data/RUN5.lds)"));
}

}  // namespace
}  // namespace qm::templates
