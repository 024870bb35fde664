/*
 * Drives ConverterFrame::run over a FakeFamily and checks the CSV or worksheet it writes and the
 * lines it sends to a recording run page. The fixture fixes the separators and an ALL channel
 * list, and convert() sets the target format and builds a fresh frame for each run. FakeFamily
 * serves two channels with Channel No and Unit heads, a fixed date and times taken from the record
 * index. It hands samples out one record per block, so the frame's block loop runs once per
 * record. Tests flip its public fields (damage, alarms, layout, close-line flag, record count) to
 * steer the frame down each branch.
 */
#include "app/engine/frame/converter_frame.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/engine/tests/engine_test_context.h"
#include "app/engine/tests/recording_run_page.h"
#include "app/engine/tests/xls_readers.h"
#include "app/services/ini_registry/cls_ini.h"
#include "app/services/program/program_context.h"

namespace qm::engine {
namespace {

namespace fs = std::filesystem;
using testing::EngineTestContext;
using testing::Grid;
using Row = std::vector<std::string>;

// A family with two channels and two records (unless a test asks for more)
// whose shape each test sets.
class FakeFamily : public ConverterFamily {
 public:
  // Count returned by beginSamples and handed out by nextSamples. The progress test raises it to
  // 20.
  std::size_t records = 2;
  bool isDamaged = false;
  std::int32_t alarms = 0;
  DataLayout layout = DataLayout::Event;
  bool closed = false;
  // Returned by closeLineWithoutData. When true, the measurements-off test expects an extra
  // close-step line on the run page.
  bool closeLineAlways = false;

  std::string procedureName() const override { return "fkt_FakeconvertCSVXLS"; }
  void reset() override { closed = false; }
  std::optional<services::ReportedError> readHeader(ConverterFrame&) override { return std::nullopt; }
  void closeSource() override { closed = true; }
  bool damaged() const override { return isDamaged; }
  bool closeLineWithoutData() const override { return closeLineAlways; }
  std::vector<HeaderRow> headerRows() const override { return {{"Recorder", std::string("R1")}}; }
  std::int32_t alarmcount() const override { return alarms; }
  std::int32_t eventcount() const override { return 0; }
  void writeAlarmRows(ConverterFrame& frame) override {
    // One labelled row per alarm, numbered from 1: alarms = 2 gives the rows "Alarm 1" and "Alarm
    // 2".
    for (std::int32_t k = 1; k <= alarms; ++k) frame.labelRow("Alarm", static_cast<double>(k), kValueInteger);
  }
  void readChannelHeads(ConverterFrame&) override {
    // Channel numbers 1 and 2, with one Channel No row and one Unit row, each listing its value
    // per channel in that order.
    heads_ = {{1, 2}, {{"Channel No", kValueInteger, {"1", "2"}}, {"Unit", kValueText, {"V", "A"}}}};
  }
  const ChannelHeads& channelHeads() const override { return heads_; }
  DataLayout dataLayout() const override { return layout; }
  std::string_view headStepText() const override { return " - head"; }
  std::string_view dataStepText() const override { return " - data"; }
  // Handed out in blocks of one.
  std::size_t beginSamples(ConverterFrame&) override {
    // Rewinds, so a second convert() on the same family starts again at record 0.
    delivered_ = 0;
    return records;
  }
  std::size_t nextSamples() override {
    // Returning 0 once every record has gone out ends the frame's read loop.
    if (delivered_ == records) return 0;
    // first_ keeps the record this block starts at; the per-block index b is added to it to get
    // the record.
    first_ = delivered_++;
    return 1;
  }
  std::string_view sampleDate(std::size_t) const override { return "01.02.2024"; }
  std::string_view sampleTime(std::size_t b) const override {
    // Record 0 gets the first time, and every later record gets the second.
    return first_ + b == 0 ? "10:00:00.500" : "10:00:01.500";
  }
  std::string_view sampleClock(std::size_t b) const override { return first_ + b == 0 ? "10:00:00" : "10:00:01"; }
  bool timesWithMilliseconds() const override { return false; }
  SampleCell sampleValue(std::size_t p, std::size_t b, SampleField field) const override {
    // Value = 10 × (position + 1) + record, plus 100 for a maximum. Position 1 of record 1 gives
    // 21, and its maximum gives 121, matching the expected rows.
    const double base = field == SampleField::Maximum ? 100 : 0;
    return {base + 10.0 * double(p + 1) + double(first_ + b), kValueNumber};
  }

 private:
  ChannelHeads heads_;
  std::size_t delivered_ = 0;
  std::size_t first_ = 0;  // the record of the block's first
};

class ConverterFrameTest : public ::testing::Test {
 protected:
  ConverterFrameTest() {
    // Fixes the engine's separators, so the expected texts below hold whatever the host's regional
    // settings are.
    engine.setSeparators(",", ".", ".", ",");
    // ALL selects every channel the family has, so both channels reach the output.
    engine.program().options.channellist = {"ALL"};
  }
  // Each call builds a new frame on the same family and target, so a test can convert twice and
  // read the second output.
  std::int16_t convert(double targetformat, bool force = false) {
    engine.program().options.targetformat = targetformat;
    ConverterFrame frame(*engine);
    return frame.run(family, "/data/run1.vds", target.string(), force);
  }
  // run writes its output to the target path plus ".tmp", which is parsed back into rows here.
  Grid csv() const { return testing::parseCsv(testing::fileText(fs::path(target).concat(".tmp"))); }

  EngineTestContext engine;
  FakeFamily family;
  fs::path target = engine.folder() / "out";
};

TEST_F(ConverterFrameTest, UserTextRowsAndTheEventTable) {
  const services::clsINI ini(engine.program().program);
  // Stores a user text under [file] userdef3 in the option file before converting. The expected
  // grid shows it as its own row right after Filename.
  ASSERT_TRUE(ini.CreateKeyValue("file", "userdef3", "Batch 7", engine.program().startup.optionfilepath));
  ASSERT_EQ(0, convert(kOutputCsv));
  const Grid expected = {
      {"Filename", "run1.vds", ""}, {"Batch 7", ""},       {"Software", "Quillmark 0.1.0", ""},
      {"Recorder", "R1", ""},      {"Alarms", "0", ""},   {"Messages", "0", ""},
      {"Channel No", "", "1", "2"}, {"Unit", "", "V", "A"}, {"date", "time", "value", "value", ""},
      {"01.02.2024", "10:00:00", "10", "20", ""}, {"01.02.2024", "10:00:01", "11", "21", ""},
  };
  Grid actual = csv();
  ASSERT_EQ(expected.size(), actual.size());
  // The Software row carries the real version string, so any text starting with "Quillmark " is
  // normalised before comparing.
  actual[2][1] = actual[2][1].starts_with("Quillmark ") ? "Quillmark 0.1.0" : actual[2][1];
  EXPECT_EQ(expected, actual);
  // The source is expected to be closed after a successful conversion.
  EXPECT_TRUE(family.closed);

  // In the sheet the user text keeps its own row; the Software row follows it.
  ASSERT_EQ(0, convert(kOutputWorksheet));
  const Grid sheet = testing::readWithXlrd(fs::path(target).concat(".tmp"));
  // Rows are compared by index: the sheet leaves row 1 blank and puts the user text at row 3, two
  // rows lower than in the CSV.
  EXPECT_EQ("", sheet[1][0]);
  EXPECT_EQ("Batch 7", sheet[3][0]);
  EXPECT_EQ("Software", sheet[4][0]);
}

TEST_F(ConverterFrameTest, DamagedFileWithoutForceGetsOnlyTheNotice) {
  family.isDamaged = true;
  // Damaged without force: run returns 1 and writes just three rows, ending with the damage
  // notice, and still closes the source.
  EXPECT_EQ(1, convert(kOutputCsv));
  const Grid grid = csv();
  ASSERT_EQ(3u, grid.size());
  EXPECT_EQ((Row{"File damaged [CRC Error]", ""}), grid[2]);
  EXPECT_TRUE(family.closed);

  // With force the same damaged family converts with 0, and the recorder header row takes the
  // notice's place.
  EXPECT_EQ(0, convert(kOutputCsv, true));
  EXPECT_EQ((Row{"Recorder", "R1", ""}), csv()[2]);
}

TEST_F(ConverterFrameTest, AlarmSectionAndDisplayTable) {
  // Two alarms, the display layout and alarminclusive together are expected to bring out the alarm
  // rows and the min/max column pairs.
  family.alarms = 2;
  family.layout = DataLayout::Display;
  engine.program().options.alarminclusive = true;
  ASSERT_EQ(0, convert(kOutputCsv));
  const Grid grid = csv();
  const Grid expected = {
      {"Alarms", "2", ""}, {"", "", "", ""}, {"Alarm", "1", ""}, {"Alarm", "2", ""}, {"", ""},
      {"Messages", "0", ""},
      {"Channel No", "", "1", "", "2"},  // display columns: 2 x place from colbase
      {"Unit", "", "V", "", "A"},
      {"date", "time", "min", "max", "min", "max", ""},
      {"01.02.2024", "10:00:00", "10", "110", "20", "120", ""},
  };
  // The first three rows (Filename, Software, Recorder) are skipped, and the comparison starts at
  // the Alarms row.
  ASSERT_GE(grid.size(), 3 + expected.size());
  EXPECT_EQ(expected, Grid(grid.begin() + 3, grid.begin() + 3 + std::ptrdiff_t(expected.size())));
}

TEST_F(ConverterFrameTest, DataRowsFollowTheMeasurementsOptionAndTheFamilyKeepsOrDropsTheCloseLine) {
  // A language file gives each step its own text, so the recorded page lines show which steps were
  // announced.
  std::ofstream(engine.folder() / "test.lng", std::ios::binary)
      << "[MSG]\r\ncreatefile=Anlegen\r\nstartconverting=Start\r\nclosefile=Schliessen\r\n"
         "finished=Fertig\r\n";
  engine.program().options.language = (engine.folder() / "test.lng").string();
  testing::RecordingRunPage page;
  // The test sets the page both active and as the run form before converting, so the frame's lines
  // are recorded.
  engine.program().runtime.runpageactive = true;
  engine.program().runtime.runform = &page;
  engine.program().options.measurementsinclusive = false;
  for (const bool always : {false, true}) {
    SCOPED_TRACE(always);
    family.closeLineAlways = always;
    page.lines.clear();
    ASSERT_EQ(0, convert(kOutputCsv));
    // With measurements off the output is expected to end at the Unit head row, with no data rows.
    EXPECT_EQ("Unit", csv().back()[0]);
    std::vector<std::string> expected = {"Anlegen", "Start", "Fertig"};
    // The close step is expected on the page only when the family keeps its close line without
    // data.
    if (always) expected.insert(expected.begin() + 2, "Schliessen");
    EXPECT_EQ(expected, page.lines);
  }
}

TEST_F(ConverterFrameTest, ProgressLineWithItsBlankAndOneNotPossibleLineForAWorksheet) {
  std::ofstream(engine.folder() / "test.lng", std::ios::binary)
      << "[MSG]\r\ninsertvalue=Werte\r\nprintfile=Drucken\r\n";
  engine.program().options.language = (engine.folder() / "test.lng").string();
  testing::RecordingRunPage page;
  engine.program().runtime.runpageactive = true;
  engine.program().runtime.runform = &page;
  // With twenty records, the progress text is expected only at 10/20 and 20/20, two lines in
  // total.
  family.records = 20;

  ASSERT_EQ(0, convert(kOutputCsv));
  EXPECT_EQ(1, page.linesWith("Werte 10/20"));
  EXPECT_EQ(1, page.linesWith("Werte 20/20"));
  EXPECT_EQ(2, page.linesWith("Werte"));

  // Printer 2 comes to nothing for a worksheet: the notice stands once.
  engine.program().options.printfile = true;
  // Both print options are set for a worksheet target, where printing is not possible. The test
  // expects the notice just once.
  engine.program().options.printfile2 = true;
  page.lines.clear();
  ASSERT_EQ(0, convert(kOutputWorksheet));
  EXPECT_EQ(1, page.linesWith("Drucken" + target.string() +
                              " not posible, only csv-format or Excel with template posible."));
}

}  // namespace
}  // namespace qm::engine
