/*
 * Tests fkt_QNconvertCSVXLS end to end. Each test describes a QN file as units, FIFOs, scans,
 * channels and marks, builds its image into `source`, converts it to CSV or to a worksheet and
 * checks the cells that come back. The fixture class sets comma lists with point decimals and all
 * channels shown, so the CSV parses back like the sheet readers' output. Tests change options or
 * overwrite `source` before calling convert. Both outputs are written at the target path plus
 * ".tmp". Header rows are found by their first cell, and data rows are everything after the "date"
 * row, so the checks don't depend on how many rows come before the data.
 */
#include "app/engine/qn/qn_converter.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <string>
#include <vector>

#include "app/engine/tests/engine_test_context.h"
#include "app/engine/tests/grid_compare.h"
#include "app/engine/tests/xls_readers.h"
#include "testsupport/damage.h"
#include "testsupport/qn_file_builder.h"

namespace qm::engine {
namespace {

namespace fs = std::filesystem;
using testing::EngineTestContext;
using testing::expectSameCells;
using testing::Grid;
using testing::trimmed;
using Row = std::vector<std::string>;

// Scan times are counted from here: the fixture's scans are one second apart, and clockOf and
// scanAt both treat this start as second 9 of its minute.
constexpr std::int32_t kStartSeconds = 1716555909;  // 2024-05-24 13:05:09 UTC
// Twelve scans give 12 data rows, a Number of Data of 12, and an end time 11 seconds after the
// start.
constexpr std::uint32_t kScans = 12;

// A 9-character serial as the recorders pack it: 7 bits per character, first at bit 56.
// Three channels in one FIFO, 12 scans one second apart: a 2-byte channel
// with one decimal, a 4-byte integer channel without tag, a float channel.
testsupport::QnFileDescription fixture() {
  testsupport::QnFileDescription file;
  file.comment = "Line 4 batch";
  // Start and end as seconds and milliseconds. The end is the last scan, kScans - 1 = 11 seconds
  // on, which the CSV shows as End Time 13:05:20.000.
  file.startEndTime = {kStartSeconds, 0, kStartSeconds + int(kScans) - 1, 0};
  testsupport::QnChannelDescription temp{.tag = "TEMP", .name = "Oven temperature", .unit = "degC", .width = 2};
  temp.word4 = 0;   // channel 1
  temp.word76 = 1;  // one decimal
  temp.position = 0;
  // With an empty tag, the Name row shows the channel name "Pressure" in its place, as the
  // expected header rows show.
  testsupport::QnChannelDescription pressure{.tag = "", .name = "Pressure", .unit = "bar", .width = 4};
  pressure.word4 = 1;
  pressure.position = 1;
  // The slots of a float channel carry the 32 bits of a float, which the scans below fill through
  // std::bit_cast.
  testsupport::QnChannelDescription flow{.tag = "FLOW", .name = "Flow", .unit = "l/min", .width = 4, .isFloat = true};
  flow.word4 = 2;
  flow.position = 2;
  file.channels = {temp, pressure, flow};
  file.groups = {{"Group A", {}}};
  // word2 and word4 come back as each mark row's Group and Color cells (1 and 255, 2 and 128), and
  // Message No shows 0 for both marks.
  file.marks = {{.kind = 1, .word2 = 1, .word4 = 255, .message = "Start"},
                {.kind = 1, .word2 = 2, .word4 = 128, .message = "Stop"}};
  testsupport::QnFifoDescription fifo;
  // Shown in the CSV as Sample Rate 1000.
  fifo.samplingInterval = 1000;
  for (std::uint32_t i = 0; i < kScans; ++i) {
    testsupport::QnScan scan;
    scan.seconds = kStartSeconds + static_cast<std::int32_t>(i);
    // Slots are in channel order. TEMP holds the raw value 200 + i and, with one decimal, reads as
    // 20.0, 20.1 and so on. Pressure holds 3 * i as an integer. Flow holds the float bits of 0.25
    // * i. The data rows expect exactly these values.
    scan.slots = {{0, 200 + i}, {0, 3 * i}, {0, std::bit_cast<std::uint32_t>(0.25f * float(i))}};
    fifo.scans.push_back(scan);
  }
  // One unit with the single FIFO. The packed serial comes back as "ABC123456" in the Serial No.
  // row.
  file.units = {{.serialNumber = testsupport::qnSerialNumber("ABC123456"), .fifos = {fifo}}};
  return file;
}

// A scan of the FIFO whose channels hold these values, at 13:05 and `second`.
testsupport::QnScan scanAt(double second, std::vector<std::uint32_t> values) {
  testsupport::QnScan scan;
  // kStartSeconds lies at second 9, so subtracting 9 makes `second` a clock second: scanAt(10.5,
  // ...) gives start + 1 s and 500 ms, shown as 13:05:10.500.
  scan.seconds = kStartSeconds - 9 + static_cast<std::int32_t>(second);
  // The fraction of the second in milliseconds, truncated toward zero: 10.5 gives 500.
  scan.milliseconds = static_cast<std::int32_t>((second - static_cast<std::int32_t>(second)) * 1000);
  for (std::uint32_t value : values) scan.slots.push_back({0, value});
  return scan;
}

// Channel 1 (2 bytes) in FIFO 0, every 1000 ms from 13:05:09; channel 2
// (4 bytes) in FIFO 1, every 500 ms from 13:05:10, unless `fastSeconds` says
// otherwise.
testsupport::QnFileDescription twoFifos(std::vector<double> fastSeconds = {10, 10.5, 11, 11.5, 12, 12.5}) {
  testsupport::QnFileDescription file;
  // The end is 3 s and 500 ms after the start, matching the fast FIFO's last default scan at
  // 13:05:12.500.
  file.startEndTime = {kStartSeconds, 0, kStartSeconds + 3, 500};
  testsupport::QnChannelDescription slow{.tag = "SLOW", .name = "Slow", .unit = "bar", .width = 2};
  testsupport::QnChannelDescription fast{.tag = "FAST", .name = "Fast", .unit = "l/min", .width = 4};
  fast.word4 = 1;  // channel 2
  // The fast channel reads from the second FIFO; the slow channel keeps the default FIFO 0.
  fast.fifoIndex = 1;
  file.channels = {slow, fast};
  testsupport::QnFifoDescription slowFifo;
  slowFifo.samplingInterval = 1000;
  // Four slow scans at seconds 9 to 12 holding 100 to 103, i.e. 13:05:09 to 13:05:12.
  for (std::uint32_t i = 0; i < 4; ++i) slowFifo.scans.push_back(scanAt(9 + i, {100 + i}));
  testsupport::QnFifoDescription fastFifo;
  fastFifo.samplingInterval = 500;
  // Fast values count up from 1000 in scan order whatever times `fastSeconds` gives, so a test can
  // reorder the times and still know which value belongs to which scan.
  for (std::uint32_t i = 0; i < fastSeconds.size(); ++i) fastFifo.scans.push_back(scanAt(fastSeconds[i], {1000 + i}));
  file.units = {{.serialNumber = testsupport::qnSerialNumber("ABC123456"), .fifos = {slowFifo, fastFifo}}};
  return file;
}

// The clock of scan i ("13:05:09.000" for scan 0).
std::string clockOf(std::uint32_t i) {
  const std::uint32_t second = 9 + i;
  // Seconds below 10 get a leading zero. For the 12 fixture scans, 9 + i runs from 9 to 20 and
  // stays within the minute.
  return std::string("13:05:") + (second < 10 ? "0" : "") + std::to_string(second) + ".000";
}

std::string shortest(double value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

class QNConverter : public ::testing::Test {
 protected:
  QNConverter() {
    // Comma lists, point decimals: the CSV reads back like the sheet readers' output.
    engine.setSeparators(",", ".", ".", ",");
    auto& options = engine.program().options;
    options.Channels = "ALL";
    options.channellist = {"ALL"};
    options.messageinclusive = true;
    // Every test starts from the fixture file; tests that need another file write their own image
    // to `source` before converting.
    testsupport::writeImage(source, testsupport::buildQnFile(fixture()).bytes);
  }

  std::int16_t convert(double targetformat) {
    engine.program().options.targetformat = targetformat;
    // Returns the converter's code. These tests expect 0 for a finished conversion and 1 for a
    // failed one.
    return fkt_QNconvertCSVXLS(*engine, source.string(), target.string(), false);
  }
  // Whatever the target format, the output is read from the target path plus ".tmp".
  Grid csv() const { return testing::parseCsv(testing::fileText(fs::path(target).concat(".tmp"))); }
  fs::path xls() const { return fs::path(target).concat(".tmp"); }
  // The worksheet under its final extension, by which the office knows its format.
  fs::path namedXls() const {
    const fs::path named = fs::path(target).concat(".xls");
    // Copied rather than renamed, so xls() still names the written file for the other reader.
    fs::copy_file(xls(), named, fs::copy_options::overwrite_existing);
    return named;
  }

  // The row whose first cell is `label`.
  static Row rowOf(const Grid& grid, const std::string& label) {
    for (const auto& row : grid) {
      if (!row.empty() && row[0] == label) return row;
    }
    // A missing row records a failure but returns an empty row, so the caller's comparison fails
    // too and the test goes on.
    ADD_FAILURE() << "no row " << label;
    return {};
  }
  // The data rows: everything after the "date" row.
  static Grid dataRows(const Grid& grid) {
    for (std::size_t i = 0; i < grid.size(); ++i) {
      // The rows after the first one whose first cell is "date". Both the header rows and the
      // "date" row itself are left out.
      if (!grid[i].empty() && grid[i][0] == "date") return Grid(grid.begin() + std::ptrdiff_t(i) + 1, grid.end());
    }
    ADD_FAILURE() << "no data header";
    return {};
  }

  EngineTestContext engine;
  fs::path source = engine.folder() / "fixture.qnd";
  fs::path target = engine.folder() / "fixture";
};

TEST_F(QNConverter, CsvHoldsHeaderChannelHeadsMarksAndSamplesOfTheFile) {
  ASSERT_EQ(0, convert(kOutputCsv));
  EXPECT_EQ("", engine.errorLog());
  const Grid grid = csv();
  ASSERT_GE(grid.size(), 3u);
  // Rows end with an empty cell, because the row buffer pushes its empty element behind the
  // values, so every line ends with one list separator.
  EXPECT_EQ((Row{"Filename", "fixture.qnd", ""}), grid[0]);
  EXPECT_EQ("Software", grid[1][0]);
  // Only the prefix is fixed; the rest of the cell carries the program's version.
  EXPECT_TRUE(grid[1][1].starts_with("Quillmark ")) << grid[1][1];
  EXPECT_EQ("Device", grid[2][0]);

  const std::vector<Row> header = {
      {"Serial No.", "ABC123456", ""},
      {"File Message", "Line 4 batch", ""},
      {"Start Time", "24.05.2024 13:05:09.000", ""},
      {"End Time", "24.05.2024 13:05:20.000", ""},
      {"Number of Mess-Channels", "3", ""},
      {"Number of Data", "12", ""},
      {"Sample Rate", "1000", ""},
      {"Group Name", "Group A", ""},
      {"File", "DATA", ""},
      {"Alarms", "0", ""},
      {"Messages", "2", ""},
      {"Serial no.", "Date", "Time", "Message No", "Message", "Group", "Color", ""},
      {"1", "", "", "0", "Start", "1", "255", ""},
      {"2", "", "", "0", "Stop", "2", "128", ""},
      {"Channel No", "", "1", "2", "3"},
      {"Name", "", "TEMP", "Pressure", "FLOW"},
      {"Comment", "", "Oven temperature", "Pressure", "Flow"},
      {"Unit", "", "degC", "bar", "l/min"},
      {"date", "time", "value", "value", "value", ""},
  };
  // Each expected row is looked up by its label, so the check holds wherever the converter places
  // it.
  for (const auto& expected : header) EXPECT_EQ(expected, rowOf(grid, expected[0]));

  const Grid data = dataRows(grid);
  ASSERT_EQ(kScans, data.size());
  for (std::uint32_t i = 0; i < kScans; ++i) {
    SCOPED_TRACE(i);
    // Scan 1, for example, gives 20.1 (raw 201 with one decimal), then 3, then 0.25.
    const Row expected = {"24.05.2024", clockOf(i), shortest((200 + i) / 10.0), std::to_string(3 * i),
                          shortest(0.25 * i), ""};
    EXPECT_EQ(expected, data[i]);
  }
}

TEST_F(QNConverter, WorksheetHoldsTheCellsOfTheCsv) {
  ASSERT_EQ(0, convert(kOutputCsv));
  Grid expected = trimmed(csv());
  // The mark colours have no worksheet form.
  for (auto& row : expected) {
    // After trimming, the mark heading and the mark rows both have seven cells. The heading is
    // kept whole, and each mark row loses its last cell, the colour such as "255".
    if (row.size() == 7 && row[6] != "Color") row.pop_back();
  }
  ASSERT_EQ(0, convert(kOutputWorksheet));
  EXPECT_EQ("", engine.errorLog());
  expectSameCells(expected, trimmed(testing::readWithXlrd(xls())));
  // The same cells must come back through two separate sheet readers; the second one needs the
  // file under its .xls name.
  expectSameCells(expected, trimmed(testing::readWithLibreOffice(namedXls(), engine.folder())));
}

TEST_F(QNConverter, ChannelListChoosesAndOrdersTheColumns) {
  auto& options = engine.program().options;
  // Channels 3 and 1 are asked for, in that order.
  options.channellist = {"3", "1"};
  ASSERT_EQ(0, convert(kOutputCsv));
  Grid grid = csv();
  // Channel 3 is written after channel 1 in file order: the row buffer's
  // spare element stays between the two, under every row alike.
  EXPECT_EQ((Row{"Channel No", "", "3", "", "1"}), rowOf(grid, "Channel No"));
  EXPECT_EQ((Row{"date", "time", "value", "", "value"}), rowOf(grid, "date"));
  EXPECT_EQ((Row{"24.05.2024", clockOf(1), "0.25", "", "20.1"}), dataRows(grid)[1]);

  options.channellist = {};
  ASSERT_EQ(0, convert(kOutputCsv));
  grid = csv();
  // An empty channel list shows no channel: each head row keeps only its label and the trailing
  // empty cell.
  EXPECT_EQ((Row{"Unit", ""}), rowOf(grid, "Unit"));
  EXPECT_EQ((Row{"date", "time", ""}), rowOf(grid, "date"));
  EXPECT_EQ((Row{"24.05.2024", clockOf(0), ""}), dataRows(grid)[0]);
}

TEST_F(QNConverter, TimeWindowKeepsOnlyItsSamples) {
  auto& options = engine.program().options;
  // TimeSelect "1" turns the window on. The bounds are inclusive: 13:05:12 to 13:05:14 keeps scans
  // 3, 4 and 5.
  options.TimeSelect = "1";
  options.TimeStart = "13:05:12";
  options.TimeStop = "13:05:14";
  ASSERT_EQ(0, convert(kOutputCsv));
  const Grid data = dataRows(csv());
  ASSERT_EQ(3u, data.size());
  EXPECT_EQ(clockOf(3), data[0][1]);
  EXPECT_EQ(clockOf(5), data[2][1]);
}

TEST_F(QNConverter, AFileWithoutChannelsHasARowPerScanOfUnit0Fifo0) {
  testsupport::QnFileDescription file = twoFifos();
  // With no channels and no slots, rows come only from the scan times of unit 0's first FIFO: four
  // rows, while the fast FIFO's six scans add none.
  file.channels.clear();
  for (auto& fifo : file.units[0].fifos) {
    for (auto& scan : fifo.scans) scan.slots.clear();
  }
  testsupport::writeImage(source, testsupport::buildQnFile(file).bytes);
  ASSERT_EQ(0, convert(kOutputCsv));
  EXPECT_EQ("", engine.errorLog());
  const Grid grid = csv();
  const std::vector<Row> rows = {
      {"Number of Mess-Channels", "0", ""},
      {"Number of Data", "4", ""},
      {"Sample Rate", "1000", ""},
      {"Channel No", ""},
      {"Name", ""},
      {"Comment", ""},
      {"Unit", ""},
      {"date", "time", ""},
  };
  for (const auto& expected : rows) EXPECT_EQ(expected, rowOf(grid, expected[0]));
  EXPECT_EQ((Grid{{"24.05.2024", "13:05:09.000", ""},
                  {"24.05.2024", "13:05:10.000", ""},
                  {"24.05.2024", "13:05:11.000", ""},
                  {"24.05.2024", "13:05:12.000", ""}}),
            dataRows(grid));
}

TEST_F(QNConverter, ChannelsOfTwoFifosStandBesideTheTimesTheyWereTaken) {
  testsupport::writeImage(source, testsupport::buildQnFile(twoFifos()).bytes);
  ASSERT_EQ(0, convert(kOutputCsv));
  EXPECT_EQ("", engine.errorLog());
  Grid grid = csv();
  // Each FIFO's own rate and count, in channel order.
  EXPECT_EQ((Row{"Number of Data", "4; 6", ""}), rowOf(grid, "Number of Data"));
  EXPECT_EQ((Row{"Sample Rate", "1000; 500", ""}), rowOf(grid, "Sample Rate"));
  // Rows merge by time. Where both FIFOs have a scan at the same clock, they share one row.
  // Otherwise the other channel's cell stays empty, so 13:05:09 holds only the slow value.
  const Grid expected = {
      {"24.05.2024", "13:05:09.000", "100", "", ""},     {"24.05.2024", "13:05:10.000", "101", "1000", ""},
      {"24.05.2024", "13:05:10.500", "", "1001", ""},    {"24.05.2024", "13:05:11.000", "102", "1002", ""},
      {"24.05.2024", "13:05:11.500", "", "1003", ""},    {"24.05.2024", "13:05:12.000", "103", "1004", ""},
      {"24.05.2024", "13:05:12.500", "", "1005", ""},
  };
  EXPECT_EQ(expected, dataRows(grid));

  // The time window tests each merged row's clock.
  auto& options = engine.program().options;
  options.TimeSelect = "1";
  options.TimeStart = "13:05:10";
  options.TimeStop = "13:05:11";
  ASSERT_EQ(0, convert(kOutputCsv));
  // The window 13:05:10 to 13:05:11 keeps merged rows 1 to 4, from 10.000 to 11.500, so 11.500
  // still falls within a stop of 13:05:11.
  EXPECT_EQ(Grid(expected.begin() + 1, expected.begin() + 5), dataRows(csv()));
}

TEST_F(QNConverter, WorksheetOfTwoFifosHoldsTheRowsOfTheCsv) {
  testsupport::writeImage(source, testsupport::buildQnFile(twoFifos()).bytes);
  ASSERT_EQ(0, convert(kOutputCsv));
  const Grid expected = trimmed(csv());
  ASSERT_EQ(0, convert(kOutputWorksheet));
  EXPECT_EQ("", engine.errorLog());
  expectSameCells(expected, trimmed(testing::readWithXlrd(xls())));
  expectSameCells(expected, trimmed(testing::readWithLibreOffice(namedXls(), engine.folder())));
}

TEST_F(QNConverter, AHiddenChannelsFifoAddsNoRows) {
  struct Case {
    std::vector<std::string> channellist;
    Grid expected;
  };
  // With only channel 1 shown, the fast FIFO's half-second rows vanish. With only channel 2 shown,
  // the slow-only 13:05:09 row vanishes.
  const Case cases[] = {
      {{"1"},
       {{"24.05.2024", "13:05:09.000", "100", ""},
        {"24.05.2024", "13:05:10.000", "101", ""},
        {"24.05.2024", "13:05:11.000", "102", ""},
        {"24.05.2024", "13:05:12.000", "103", ""}}},
      {{"2"},
       {{"24.05.2024", "13:05:10.000", "1000", ""},
        {"24.05.2024", "13:05:10.500", "1001", ""},
        {"24.05.2024", "13:05:11.000", "1002", ""},
        {"24.05.2024", "13:05:11.500", "1003", ""},
        {"24.05.2024", "13:05:12.000", "1004", ""},
        {"24.05.2024", "13:05:12.500", "1005", ""}}},
  };
  testsupport::writeImage(source, testsupport::buildQnFile(twoFifos()).bytes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channellist[0]);
    engine.program().options.channellist = c.channellist;
    ASSERT_EQ(0, convert(kOutputCsv));
    EXPECT_EQ(c.expected, dataRows(csv()));
  }
}

TEST_F(QNConverter, ATimeGoingBackKeepsItsFifosOrder) {
  // Fast scans at 10, 10.5, 9.5 and 11. The 9.5 row stays after 10.5 instead of moving before the
  // slow 10.000 row, and rows at equal clocks still merge.
  testsupport::writeImage(source, testsupport::buildQnFile(twoFifos({10, 10.5, 9.5, 11})).bytes);
  ASSERT_EQ(0, convert(kOutputCsv));
  EXPECT_EQ((Grid{{"24.05.2024", "13:05:09.000", "100", "", ""},
                  {"24.05.2024", "13:05:10.000", "101", "1000", ""},
                  {"24.05.2024", "13:05:10.500", "", "1001", ""},
                  {"24.05.2024", "13:05:09.500", "", "1002", ""},
                  {"24.05.2024", "13:05:11.000", "102", "1003", ""},
                  {"24.05.2024", "13:05:12.000", "103", "", ""}}),
            dataRows(csv()));
}

TEST_F(QNConverter, UnreadableFileFailsWithTheTitleBlockOnly) {
  // 64 identical bytes that don't form a QN file, so the header read fails.
  testsupport::writeImage(source, std::vector<std::uint8_t>(64, 0x55));
  ASSERT_EQ(1, convert(kOutputCsv));
  const Grid grid = csv();
  // Only the first two rows, ending with Software, are written before the header read fails.
  ASSERT_EQ(2u, grid.size());
  EXPECT_EQ("Software", grid[1][0]);
  EXPECT_NE(std::string::npos, engine.errorLog().find("fkt_QNconvertCSVXLS("));
}

TEST_F(QNConverter, ASampleReadFailingFailsTheConversionAfterTheRowsBeforeIt) {
  const testsupport::Image whole = testsupport::buildQnFile(fixture()).bytes;
  // Cutting the last 4 bytes makes a later sample read fail. The rows read before it stay in the
  // CSV, fewer than all 12, and the result is 1.
  testsupport::writeImage(source, testsupport::truncatedAt(whole, whole.size() - 4));
  ASSERT_EQ(1, convert(kOutputCsv));
  const Grid rows = dataRows(csv());
  EXPECT_FALSE(rows.empty());
  EXPECT_LT(rows.size(), std::size_t{kScans});
  EXPECT_NE(std::string::npos, engine.errorLog().find("fkt_QNconvertCSVXLS("));
}

TEST_F(QNConverter, CellRefusedByTheSheetFailsTheConversion) {
  // The refused cell alone turns the result into 1.
  engine.program().options.row = "65530";  // the data rows fall beyond row 65536
  EXPECT_EQ(1, convert(kOutputWorksheet));
}

TEST_F(QNConverter, RowLeftOpenByAnEarlierConversionIsDropped) {
  // Puts a text cell into the shared cells object as an earlier run could leave it. The next
  // conversion must start from an emptied row, so "stale" never reaches the file.
  engine->cells.fkt_convertsetvalue(kOutputCsv, 1, 1, std::string_view("stale"), false, kValueText);
  ASSERT_EQ(0, convert(kOutputCsv));
  EXPECT_EQ(std::string::npos, testing::fileText(fs::path(target).concat(".tmp")).find("stale"));
}

}  // namespace
}  // namespace qm::engine
