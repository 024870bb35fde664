// The Teal direct converter on a faked reader library: header, signature,
// alarm, message and batch rows, row ends of a channel list, the display
// layout, damaged, unreadable and "?" files, and a missing library.
#include "app/engine/teal/teal_converter.h"

#include <gtest/gtest.h>

#include "app/bindings/sorrel/tests/fake_sorrel_library.h"
#include "app/bindings/teal/tests/fake_teal_library.h"
#include "app/engine/tests/engine_test_context.h"
#include "app/engine/tests/grid_compare.h"
#include "app/services/program/program_context.h"
#include "platform/process/shared_library.h"

namespace qm::engine {
namespace {

namespace fs = std::filesystem;
using bindings::test::FakeTealFile;
using testing::EngineTestContext;
using testing::Grid;
using Row = std::vector<std::string>;

constexpr std::uint32_t k20090615 = 1'245'054'605;  // 15.06.2009 08:30:05 UTC

// An event file of four channels, three records every 1.5 seconds, two
// alarms (the second never released), two messages, batch data and one
// signed slot.
FakeTealFile eventFile() {
  FakeTealFile file;
  file.serial = "S 77";
  file.message = "Line 3";
  file.model = "Vel200P";
  file.measuring = 4;
  file.records = 3;
  file.firstSeconds = k20090615;
  file.lastSeconds = k20090615 + 3;
  file.intervalSeconds = 1;
  // With intervalSeconds 1, four eighths give the 1.500 sec sample rate, and because the interval
  // is not whole seconds the times carry milliseconds.
  file.intervalEighths = 4;
  file.stopCondition = 4;
  file.triggerSeconds = k20090615;
  file.samplesBefore = 1;
  file.crc = 0;
  file.groups = {{"Boiler", 4}};
  file.log = {{}, {}, {}};
  for (int k = 1; k <= 4; ++k) {
    bindings::test::FakeTealChannel c;
    c.name = "CH00" + std::to_string(k);
    // Channel 2 has no tag, so its head falls back to its name, CH002.
    c.tag = k == 2 ? "" : "T" + std::to_string(k);
    c.unit = "degC";
    // Channel 1 has one decimal, so its raw 10 and 11 appear as 1 and 1.1.
    c.decimals = k == 1 ? 1 : 0;
    // The expected rows show every channel's third raw value as an empty cell in the third record.
    c.values = {10 * k, 10 * k + 1, static_cast<std::int16_t>(0x8005)};
    file.channels.push_back(c);
  }
  // Offsets of 0, 1 second plus 4 eighths, and 3 seconds give 08:30:05.000, 08:30:06.500 and
  // 08:30:08.000.
  file.seconds = {k20090615, k20090615 + 1, k20090615 + 3};
  file.eighths = {0, 4, 0};
  file.alarms = 2;
  bindings::test::FakeTealAlarm released;
  // The expected alarm row shows channelIndex 1 as channel 2 and level 0 as level 1.
  released.channelIndex = 1;
  released.level = 0;
  released.type = 1;
  released.onIndex = 0;
  released.onSeconds = k20090615;
  released.offIndex = 2;
  released.offSeconds = k20090615 + 3;
  released.ackIndex = 1;
  released.ackSeconds = k20090615 + 1;
  released.ackEighths = 4;
  released.ackUser = "Ann";
  // The second alarm sets no release or acknowledgement, so those cells of its row stay empty.
  bindings::test::FakeTealAlarm open;
  open.channelIndex = 3;
  open.level = 2;
  open.type = 2;
  open.onIndex = 1;
  open.onSeconds = k20090615 + 1;
  open.onEighths = 4;
  file.alarmRecords = {released, open};
  file.messages = 2;
  file.messageRecords = {{0, 0, 0, 2, k20090615, "Start", "Bo"}, {2, 0, 1, 0, k20090615 + 3, "End", ""}};
  file.startKind = 1;
  file.startUser = "Bo";
  file.textsPresent = 1;
  file.batchName = "Lot 9";
  // A batch number of -1 is written through as -1.
  file.batchNumber = -1;
  file.batchTexts = {"App", "Sup", "Man"};
  file.comments = {{{"Ann", "c1", k20090615, 0}, {}, {}}};
  // Only the first of three slots is signed; Signature 2 and 3 show the unsigned form.
  file.signatures = {{0, "Ann", "ok", "HW1", k20090615 + 3, 0}};
  return file;
}

class TealConverter : public ::testing::Test {
 protected:
  // Comma-separated CSV with all channels, and with alarms, messages and signatures asked for, so
  // every section appears. The date conversion comes from a fake built on an empty file.
  TealConverter() {
    engine.setSeparators(",", ".", ".", ",");
    auto& options = engine.program().options;
    options.Channels = "ALL";
    options.channellist = {"ALL"};
    options.alarminclusive = true;
    options.messageinclusive = true;
    options.signatureinclusive = true;
    bindings::test::FakeSorrelFile none;
    engine->sorrelFunctions.DllSorreltoDateTime = bindings::test::fakeSorrelFunctions(none).DllSorreltoDateTime;
  }

  // The fake functions are rebuilt from `file` on each call, so a test changes `file` before it
  // converts.
  std::int16_t convert(bool force = false) {
    engine->tealFunctions = bindings::test::fakeTealFunctions(file);
    engine.program().options.targetformat = kOutputCsv;
    return fkt_TealconvertCSVXLS(*engine, source.string(), target.string(), force);
  }
  // CSV output lands at the target path with ".tmp" appended.
  Grid csv() const { return testing::parseCsv(testing::fileText(fs::path(target).concat(".tmp"))); }

  // The row whose first cell is `label`.
  static Row rowOf(const Grid& grid, const std::string& label) {
    for (const auto& row : grid) {
      if (!row.empty() && row[0] == label) return row;
    }
    ADD_FAILURE() << "no row " << label;
    return {};
  }
  // The rows after the one whose first cell is `label`.
  static Grid rowsAfter(const Grid& grid, const std::string& label, std::size_t count) {
    // Takes the first row labelled `label` that still has `count` rows after it and returns those
    // rows; a label too close to the end is reported as missing.
    for (std::size_t i = 0; i < grid.size(); ++i) {
      if (!grid[i].empty() && grid[i][0] == label && i + count < grid.size()) {
        return Grid(grid.begin() + std::ptrdiff_t(i) + 1, grid.begin() + std::ptrdiff_t(i + count) + 1);
      }
    }
    ADD_FAILURE() << "no row " << label;
    return {};
  }

  EngineTestContext engine;
  FakeTealFile file = eventFile();
  fs::path source = engine.folder() / "fixture.vbe";
  fs::path target = engine.folder() / "fixture";
};

TEST_F(TealConverter, HeaderSignatureAlarmMessageAndBatchRows) {
  ASSERT_EQ(0, convert());
  EXPECT_EQ("", engine.errorLog());
  const Grid grid = csv();
  const std::vector<Row> rows = {
      {"Recorder", "Vel200P", ""},
      {"File", "Event File", ""},
      {"Start Time", "15.06.2009 08:30:05.000", ""},
      {"Started by", "[KEY - Bo]", ""},
      {"Dividing Cond.", "Sampling", ""},
      {"Sample Rate", "1.500 sec", ""},
      {"Group Name", "Boiler", ""},
      {"Operating Log Count", "3", ""},
      {"Signature 1", "15.06.2009 08:30:08.000 / Ann / PASS / ok / HW1", ""},
      {"Signature 2", "/  / unsignin /  /", ""},
      {"Signature 3", "/  / unsignin /  /", ""},
      {"Alarms", "2", ""},
      {"Messages", "2", ""},
      {"Batchname", "Lot 9", ""},
      {"Batchno", "-1", ""},
      {"Batch Comment Time 1", "15.06.2009 08:30:05.000", ""},
      {"Header 3", "Man", ""},
  };
  // Only the listed rows are checked, each found by its label, so other header rows may lie
  // between them.
  for (const auto& expected : rows) EXPECT_EQ(expected, rowOf(grid, expected[0]));

  // One heading and one line of 14 cells per alarm; the first alarm with its
  // occurrence record, the unreleased one with empty release and
  // acknowledgement cells.
  const Grid alarms = rowsAfter(grid, "Channel", 2);
  ASSERT_EQ(2u, alarms.size());
  EXPECT_EQ((Row{"Channel", "Level", "Type", "Date occurence", "Time occurence", "Serial no. occurence",
                 "Date release", "Time release", "Serial no. release", "Serial no. ackn.", "Date ackn.",
                 "Time ackn.", "User ackn.", "User flag ackn.", ""}),
            rowOf(grid, "Channel"));
  // Release at record 2 (08:30:08.000) and acknowledgement at record 1 (08:30:06.500) match
  // offsets of 3 and 1.5 seconds.
  EXPECT_EQ((Row{"2", "1", "Absolute value High", "15.06.2009", "08:30:05.000", "0", "15.06.2009", "08:30:08.000",
                 "2", "1", "15.06.2009", "08:30:06.500", "Ann", "0", ""}),
            alarms[0]);
  EXPECT_EQ((Row{"4", "3", "Absolute value Low", "15.06.2009", "08:30:06.500", "1", "", "", "", "", "", "", "",
                 "0", ""}),
            alarms[1]);

  // Two messages, then the trigger row that the converter adds from the header.
  const Grid messages = rowsAfter(grid, "Serial no.", 3);
  EXPECT_EQ((Row{"0", "15.06.2009", "08:30:05.000", "1", "Start", "Bo", "Remote entry", ""}), messages[0]);
  EXPECT_EQ((Row{"2", "15.06.2009", "08:30:08.000", "2", "End", "", "Key entry", ""}), messages[1]);
  EXPECT_EQ((Row{"1", "15.06.2009", "08:30:05.000", "0", "Trigger", "", "None", ""}), messages[2]);

  // The 14 batch rows, in order.
  std::vector<std::string> labels;
  // Labels are gathered from Batchname up to the channel heads, so a batch row added or lost
  // changes the list.
  bool inBatch = false;
  for (const auto& row : grid) {
    if (!row.empty() && row[0] == "Batchname") inBatch = true;
    if (inBatch && !row.empty() && row[0] == "Channel No") break;
    if (inBatch) labels.push_back(row[0]);
  }
  EXPECT_EQ((std::vector<std::string>{"Batchname", "Batchno", "Batch Comment User 1", "Batch Comment Time 1",
                                      "Batch Comment 1", "Batch Comment User 2", "Batch Comment Time 2",
                                      "Batch Comment 2", "Batch Comment User 3", "Batch Comment Time 3",
                                      "Batch Comment 3", "Header 1", "Header 2", "Header 3"}),
            labels);
  // Each open of the fake reader must be matched by a close.
  EXPECT_EQ(file.opens, file.closes);
}

TEST_F(TealConverter, ChannelHeadsAndSamplesWithMillisecondsAndEmptyPlaceholders) {
  ASSERT_EQ(0, convert());
  const Grid grid = csv();
  EXPECT_EQ((Row{"Channel No", "", "1", "2", "3", "4"}), rowOf(grid, "Channel No"));
  EXPECT_EQ((Row{"Name", "", "T1", "CH002", "T3", "T4"}), rowOf(grid, "Name"));
  const Grid data = rowsAfter(grid, "date", 3);
  // The 1.5-second interval keeps milliseconds on the times, and channel 1's decimal gives 1 and
  // 1.1.
  EXPECT_EQ((Row{"15.06.2009", "08:30:05.000", "1", "20", "30", "40", ""}), data[0]);
  EXPECT_EQ((Row{"15.06.2009", "08:30:06.500", "1.1", "21", "31", "41", ""}), data[1]);
  EXPECT_EQ((Row{"15.06.2009", "08:30:08.000", "", "", "", "", ""}), data[2]);
}

TEST_F(TealConverter, AChannelListEndsEveryRowAtItsLastChannel) {
  auto& options = engine.program().options;
  options.Channels = "1|3";
  options.channellist = {"1", "3"};
  file.intervalEighths = 0;  // whole seconds: no milliseconds
  ASSERT_EQ(0, convert());
  const Grid grid = csv();
  EXPECT_EQ((Row{"Channel No", "", "1", "3"}), rowOf(grid, "Channel No"));
  // With only channels 1 and 3 selected, every row stops after channel 3's cell.
  EXPECT_EQ((Row{"date", "time", "value", "value", ""}), rowOf(grid, "date"));
  const Grid data = rowsAfter(grid, "date", 3);
  EXPECT_EQ((Row{"15.06.2009", "08:30:05", "1", "30", ""}), data[0]);
  EXPECT_EQ((Row{"15.06.2009", "08:30:06", "1.1", "31", ""}), data[1]);
  EXPECT_EQ((Row{"15.06.2009", "08:30:08", "", "", ""}), data[2]);
}

TEST_F(TealConverter, ADisplayFileWritesMinimumAndMaximum) {
  // This block mask, together with eventFile false, makes the fake present a display file.
  file.blockMask = 0x8040002;
  file.eventFile = false;
  // Each maximum is its minimum plus 5, so channel 1, with its one decimal, shows 1 and 1.5.
  for (auto& c : file.channels) c.secondValues = {c.values[0] + 5, c.values[1] + 5, c.values[2]};
  ASSERT_EQ(0, convert());
  const Grid grid = csv();
  EXPECT_EQ((Row{"File", "Display File", ""}), rowOf(grid, "File"));
  EXPECT_EQ((Row{"date", "time", "min", "max", "min", "max", "min", "max", "min", "max", ""}), rowOf(grid, "date"));
  const Grid data = rowsAfter(grid, "date", 1);
  EXPECT_EQ((Row{"15.06.2009", "08:30:05.000", "1", "1.5", "20", "25", "30", "35", "40", "45", ""}), data[0]);
}

TEST_F(TealConverter, ADamagedFileWithoutForceIsRefusedAndLeftFree) {
  // damaged() counts any CRC status above 0.
  file.crc = 1;
  ASSERT_EQ(1, convert(false));
  const Grid grid = csv();
  // Without force the output holds three rows, the last naming the damage, and the reader was
  // opened once and closed.
  ASSERT_EQ(3u, grid.size());
  EXPECT_EQ("File damaged [CRC Error]", grid[2][0]);
  EXPECT_EQ(1, file.opens);
  EXPECT_EQ(file.opens, file.closes);

  // With force the file converts and the damage is appended to the file message.
  ASSERT_EQ(0, convert(true));
  EXPECT_EQ((Row{"File Message", "Line 3 <File damaged [CRC Error]>", ""}), rowOf(csv(), "File Message"));
  EXPECT_EQ(file.opens, file.closes);
}

TEST_F(TealConverter, UnreadableUnknownKindAndMissingLibraryFail) {
  struct Case {
    const char* what;
    std::int32_t openStatus, blockMask;
    bool measurements;
    std::int16_t result;
  };
  // An unopenable file fails. A file of the unknown kind "?" fails only when samples are asked
  // for; otherwise it converts without channel heads.
  const Case cases[] = {
      {"unopenable", TEAL_STATUS_UNKNOWN_FILE, 0x7040001, true, 1},
      {"kind ? with samples", TEAL_STATUS_OK, 0x7040003, true, 1},
      {"kind ? without samples", TEAL_STATUS_OK, 0x7040003, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh fixture because the previous case changed `file`.
    file = eventFile();
    file.openStatus = c.openStatus;
    file.blockMask = c.blockMask;
    engine.program().options.measurementsinclusive = c.measurements;
    EXPECT_EQ(c.result, convert());
    EXPECT_EQ(file.opens, file.closes);
    if (c.result == 0) {
      const Grid grid = csv();
      EXPECT_EQ((Row{"File", "?", ""}), rowOf(grid, "File"));
      for (const auto& row : grid) EXPECT_TRUE(row.empty() || row[0] != "Channel No");
    }
  }

  // Loading functions from a nonexistent path makes the conversion fail, and the error log names
  // fkt_TealconvertCSVXLS.
  engine->tealFunctions = bindings::tealLibraryFunctions(std::make_shared<bindings::ReaderLibrary>(
      std::make_shared<platform::DlopenLoader>(), "/nonexistent", bindings::kTealLibraryName));
  engine.program().options.targetformat = kOutputCsv;
  EXPECT_EQ(1, fkt_TealconvertCSVXLS(*engine, source.string(), target.string(), false));
  EXPECT_NE(std::string::npos, engine.errorLog().find("fkt_TealconvertCSVXLS(")) << engine.errorLog();
}

TEST_F(TealConverter, AShortDeliveryFailsTheConversionAndClosesTheReader) {
  // The fake delivers 2 of the 3 records the header announces; the conversion fails but still
  // closes the reader.
  file.deliveredRecords = 2;
  EXPECT_EQ(1, convert());
  EXPECT_EQ(file.opens, file.closes);
}

}  // namespace
}  // namespace qm::engine
