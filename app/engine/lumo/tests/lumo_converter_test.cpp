// The Lumo direct converter on builder-made files read through the reader
// library of the program folder: an event and a display recording against
// reference CSVs, with and without the scale rows, the worksheet of each read
// back with the same cells (a row head the CSV shows twice stands once), the
// channel list, user texts and time window, damaged, unreadable and short
// files.
//
// QM_UPDATE_GOLDEN=1 writes the references anew from the outputs.
#include "app/engine/lumo/lumo_converter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "app/engine/tests/engine_test_context.h"
#include "app/engine/tests/grid_compare.h"
#include "app/engine/tests/recording_run_page.h"
#include "app/engine/tests/reference_files.h"
#include "app/engine/tests/xls_readers.h"
#include "app/services/ini_registry/cls_ini.h"
#include "app/services/program/program_context.h"
#include "testsupport/damage.h"
#include "testsupport/data_image_builder.h"
#include "testsupport/scoped_env.h"

namespace qm::engine {
namespace {

namespace fs = std::filesystem;
using testing::expectReference;
using testing::Grid;
using testing::referenceFile;
using testing::rowOf;
using testing::withoutSoftwareLine;
using namespace qm::testsupport;

DataImageChannel channel(std::int16_t number, std::string tag, std::string unit, std::uint8_t decimals) {
  DataImageChannel c = dataImageChannel(number, std::move(tag), std::move(unit), decimals);
  c.colour = static_cast<std::uint8_t>(number % 7 + 1);
  return c;
}

// Lumo1000 event file sampled every second: a measured, the last math, a
// control and an external channel (one of them 32 bits wide), every list,
// batch data.
DataImageSpec eventFile() {
  DataImageSpec spec;
  spec.model = 0x20;
  spec.fileKind = 0;
  spec.serial = "SN 301";
  spec.message = "Golden; \"run\"";
  spec.startReason = 1;
  spec.stopReason = 2;
  spec.samplesBefore = 1;
  spec.start = calendarStamp(2024, 3, 1, 12, 0, 0);
  DataImageChannel wide = channel(200, "EXT", "V", 0);
  wide.dataType = 6;
  spec.channels = {channel(0, "TI1", "degC", 1), channel(59, "", "kW", 2), channel(100, "TIC", "degC", 1), wide};
  for (int r = 0; r < 6; ++r) spec.records.push_back({r * 7 - 10, r * 125, -r, 70000 + r});
  DataImageGroup group;
  group.name = "Boiler";
  group.members = {0, 59, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  spec.blocks = {{0x40, 1, groupTable({group})}};

  DataImageAlarm alarm;
  alarm.channel = 0;
  alarm.level = 2;
  alarm.type = 25;
  alarm.onSample = 2;
  alarm.offSample = 4;
  alarm.user = "ackuser";
  DataImageAlarm open = alarm;
  open.channel = 100;
  open.level = 0;
  open.type = 12;
  open.onSample = 3;
  open.off[5] = 0xFF;  // not released
  spec.blocks.push_back({0x01, 2, alarmRecords({alarm, open}, true)});

  DataImageMessage message;
  message.text = "Valve open";
  message.sample = 3;
  message.attributeA = 2;
  message.attributeB = 4;
  message.user = "op";
  spec.blocks.push_back({0x10, 1, messageRecord(message, 48)});
  DataImageEvent event;
  event.number = 9;
  event.bytes = {0, 1, 0};
  event.onSample = 1;
  event.offSample = 2;
  spec.blocks.push_back({0x30, 1, eventRecord(event)});
  DataImageControlMode mode;
  mode.word2 = 3;
  mode.modes = {1, 0, 0, 1, 0, 0, 0, 2, 1, 1, 0};
  mode.sample = 5;
  spec.blocks.push_back({0x31, 1, controlModeRecord(mode)});
  DataImageLoop loop;
  loop.first = "TIC,101";
  loop.second = "Steam";
  spec.blocks.push_back({0x50, 1, loopRecord(loop)});

  DataImageBatch batch;
  batch.startUser = "starter";
  batch.stopUser = "stopper";
  batch.texts = {"application", "supervisor", "manager"};
  batch.name = "lot 7";
  batch.number = 42;
  batch.users = {"u0", "u1", "u2"};
  batch.comments = {"c0", "c1", "c2"};
  spec.blocks.push_back({0x20, 1, batchRecord(batch, false)});
  return spec;
}

// Vel200P display file sampled every half second, no batch: a linear
// channel and a logarithmic one.
DataImageSpec displayFile() {
  DataImageSpec spec;
  spec.model = 0x31;
  spec.fileKind = 1;
  spec.serial = "SN 302";
  spec.message = "Display";
  spec.intervalUnit = 3;
  spec.intervalValue = 500;
  DataImageChannel log = channel(1, "LOG", "mbar", 0);
  log.scaleType = 3;
  log.scaleMin = 0;
  log.scaleMax = 100;
  log.exponentLow = 0;
  log.exponentHigh = 3;
  spec.channels = {channel(0, "LI1", "%", 1), log};
  for (int r = 0; r < 4; ++r) spec.records.push_back({r - 2, r + 3, 25 * r, 25 * r + 50});
  return spec;
}

// The display recording with a third channel, for a list out of file order.
DataImageSpec threeChannelDisplayFile() {
  DataImageSpec spec = displayFile();
  spec.channels.push_back(channel(2, "FI3", "l/h", 2));
  return spec;
}

struct Fixture {
  const char* name;
  DataImageSpec (*build)();
  const char* extension;
  std::vector<std::string> channels;
  bool scaleInfo;
  // A list out of file order: the CSV row buffer's inserts place the cells
  // apart from the worksheet's, so the sheet has a reference of its own.
  bool sheetReference = false;
};

const Fixture kFixtures[] = {
    {"lumo_event_all", eventFile, "lev", {"ALL"}, false},
    {"lumo_event_list", eventFile, "lev", {"1", "101"}, true},
    {"lumo_display", displayFile, "lds", {"ALL"}, true},
    {"lumo_display_reordered", threeChannelDisplayFile, "lds", {"3", "1"}, false, true},
};

class LumoConverter : public ::testing::Test {
 protected:
  LumoConverter() {
    engine.setSeparators(",", ".", ".", ",");
    auto& options = engine.program().options;
    options.alarminclusive = true;
    options.messageinclusive = true;
    options.ctrleventinclusive = true;
    options.pveventinclusive = true;
  }

  std::int16_t convert(const DataImageSpec& recording, const char* extension, double targetformat,
                       bool force = false) {
    source = engine.folder() / (std::string("golden.") + extension);
    writeImage(source, buildDataImage(recording).bytes);
    engine.program().options.targetformat = targetformat;
    return fkt_LumoconvertCSVXLS(*engine, source.string(), target.string(), force);
  }

  std::string csvText() const { return testing::fileText(fs::path(target).concat(".tmp")); }
  fs::path xls() const { return fs::path(target).concat(".tmp"); }

  ScopedEnv zone_{"TZ", kZoneUtc};
  testing::EngineTestContext engine;
  fs::path source;
  fs::path target = engine.folder() / "golden";
};

// Every cell quoted, so the reference reads back as the grid it was made of.
std::string csvOf(const Grid& grid) {
  std::string out;
  for (const auto& row : grid) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c != 0) out += ',';
      out += '"';
      for (const char ch : row[c]) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
      out += '"';
    }
    out += "\r\n";
  }
  return out;
}

// The worksheet of a CSV: the second row head of a row that shows it twice
// ("Channel No", "Color" and the scale rows headed by 0) falls on the first.
Grid asSheet(Grid csv) {
  for (auto& row : csv) {
    if (row.size() > 1 && row[1] == row[0] && (row[0] == "Channel No" || row[0] == "Color" || row[0] == "0")) {
      row[1].clear();
    }
  }
  return testing::trimmed(std::move(csv));
}

std::string withoutSoftwareRow(const std::string& sheetCsv) {
  std::string out;
  for (const auto& row : testing::parseCsv(sheetCsv)) {
    if (!row.empty() && row[0] != "Software") out += csvOf({row});
  }
  return out;
}

TEST_F(LumoConverter, CsvIsTheReferenceAndTheWorksheetHoldsItsCells) {
  for (const Fixture& fixture : kFixtures) {
    SCOPED_TRACE(fixture.name);
    engine.program().options.channellist = fixture.channels;
    engine.program().options.scaleinfoinclusive = fixture.scaleInfo;
    ASSERT_EQ(0, convert(fixture.build(), fixture.extension, kOutputCsv));
    const std::string csv = csvText();
    expectReference(referenceFile(std::string(fixture.name) + ".csv"), csv, withoutSoftwareLine);
    ASSERT_EQ(0, convert(fixture.build(), fixture.extension, kOutputWorksheet));
    const Grid sheet = testing::trimmed(testing::readWithXlrd(xls()));
    if (fixture.sheetReference) {
      expectReference(referenceFile(std::string(fixture.name) + ".sheet.csv"), csvOf(sheet), withoutSoftwareRow);
    } else {
      testing::expectSameCells(asSheet(testing::parseCsv(csv)), sheet);
    }
    EXPECT_EQ("", engine.errorLog());
  }
}

TEST_F(LumoConverter, HeadsListsAndSamplesAsTheBuilderWroteThem) {
  engine.program().options.channellist = {"ALL"};
  ASSERT_EQ(0, convert(eventFile(), "lev", kOutputCsv));
  const Grid grid = testing::parseCsv(csvText());
  EXPECT_EQ((std::vector<std::string>{"Channel No", "Channel No", "1", "60", "101", "201"}), rowOf(grid, "Channel No"));
  EXPECT_EQ((std::vector<std::string>{"Number of Ctrl-Channels", "1"}), rowOf(grid, "Number of Ctrl-Channels"));
  EXPECT_EQ((std::vector<std::string>{"Number of Ext-Channels", "1"}), rowOf(grid, "Number of Ext-Channels"));
  EXPECT_EQ((std::vector<std::string>{"Supervisor", "supervisor"}), rowOf(grid, "Supervisor"));
  EXPECT_EQ((std::vector<std::string>{"Batch Comment User", "u0"}), rowOf(grid, "Batch Comment User"));
  EXPECT_EQ((std::vector<std::string>{"Ctrl.Messages", "1"}), rowOf(grid, "Ctrl.Messages"));
  EXPECT_EQ((std::vector<std::string>{"PV.Messages", "1"}), rowOf(grid, "PV.Messages"));
  // Alarms name their channel by number; the first keeps its occurrence number too.
  const std::vector<std::string> first = rowOf(grid, "1");
  ASSERT_GE(first.size(), 9u);
  EXPECT_EQ("1", first[5]);
  EXPECT_EQ("3", first[8]);
  const std::vector<std::string> open = rowOf(grid, "101");
  ASSERT_GE(open.size(), 9u);
  EXPECT_EQ("", open[7]);  // not released: no release time and no release number
  EXPECT_EQ("", open[8]);
  // Whole seconds: no milliseconds; the 32-bit channel read at its width.
  const std::vector<std::string> sample = rowOf(grid, "01.03.2024");
  ASSERT_EQ(6u, sample.size());
  EXPECT_EQ("11:59:59", sample[1]);
  EXPECT_EQ("-1", sample[2]);
  EXPECT_EQ("70000", sample[5]);

  engine.program().options.channellist = {"1", "999"};
  ASSERT_EQ(0, convert(eventFile(), "lev", kOutputCsv));
  EXPECT_EQ(3u, rowOf(testing::parseCsv(csvText()), "01.03.2024").size());
}

TEST_F(LumoConverter, UserTextsMeasurementsOffAndTimeWindow) {
  auto& options = engine.program().options;
  options.channellist = {"ALL"};
  const services::clsINI ini(engine.program().program);
  ASSERT_TRUE(ini.CreateKeyValue("file", "userdef3", "third", engine.program().startup.optionfilepath));
  ASSERT_EQ(0, convert(displayFile(), "lds", kOutputCsv));
  Grid grid = testing::parseCsv(csvText());
  EXPECT_EQ((std::vector<std::string>{"third"}), rowOf(grid, "third"));
  const std::vector<std::string> sample = rowOf(grid, "01.03.2024");
  ASSERT_GE(sample.size(), 2u);
  EXPECT_NE(std::string::npos, sample[1].find('.'));  // half seconds: milliseconds shown

  options.measurementsinclusive = false;
  ASSERT_EQ(0, convert(displayFile(), "lds", kOutputCsv));
  grid = testing::parseCsv(csvText());
  EXPECT_TRUE(rowOf(grid, "Channel No").empty());
  EXPECT_TRUE(rowOf(grid, "date").empty());

  options.measurementsinclusive = true;
  options.TimeSelect = "1";
  options.TimeStart = "23:00:00";
  options.TimeStop = "23:00:01";
  ASSERT_EQ(0, convert(displayFile(), "lds", kOutputCsv));
  grid = testing::parseCsv(csvText());
  EXPECT_FALSE(rowOf(grid, "date").empty());
  EXPECT_TRUE(rowOf(grid, "01.03.2024").empty());
}

TEST_F(LumoConverter, RunPageShowsTheProgressWithoutBlankAndANotPossibleLinePerPrinter) {
  std::ofstream(engine.folder() / "test.lng", std::ios::binary)
      << "[MSG]\r\ninsertvalue=Werte\r\nprintfile=Drucken\r\n";
  auto& options = engine.program().options;
  options.language = (engine.folder() / "test.lng").string();
  options.channellist = {"ALL"};
  testing::RecordingRunPage page;
  engine.program().runtime.runpageactive = true;
  engine.program().runtime.runform = &page;
  DataImageSpec twenty = displayFile();
  for (int r = 4; r < 20; ++r) twenty.records.push_back({r - 2, r + 3, 25, 75});

  for (const double kind : {kOutputCsv, kOutputWorksheet}) {
    SCOPED_TRACE(kind);
    page.lines.clear();
    ASSERT_EQ(0, convert(twenty, "lds", kind));
    EXPECT_EQ(1, std::count(page.lines.begin(), page.lines.end(), "Werte10/20"));
    EXPECT_EQ(1, std::count(page.lines.begin(), page.lines.end(), "Werte20/20"));
    EXPECT_EQ(2, page.linesWith("Werte"));
  }

  const std::string notice =
      "Drucken" + target.string() + " not posible, only csv-format or Excel with template posible.";
  options.printfile = true;
  for (const auto& [printer2, lines] : {std::pair{false, 1}, {true, 2}}) {
    SCOPED_TRACE(printer2);
    options.printfile2 = printer2;
    page.lines.clear();
    ASSERT_EQ(0, convert(twenty, "lds", kOutputWorksheet));
    EXPECT_EQ(lines, page.linesWith(notice));
  }
}

TEST_F(LumoConverter, DamagedUnreadableAndShortFilesFail) {
  engine.program().options.channellist = {"ALL"};
  engine.program().options.targetformat = kOutputCsv;
  const std::vector<std::uint8_t> whole = buildDataImage(eventFile()).bytes;

  std::vector<std::uint8_t> damaged = whole;
  damaged[damaged.size() - 3] ^= 0x01;  // the body no longer matches its CRC
  source = engine.folder() / "damaged.lev";
  writeImage(source, damaged);
  // Twice in one run: the reader is closed after each, or the second could not open it.
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(1, fkt_LumoconvertCSVXLS(*engine, source.string(), target.string(), false));
    const Grid refused = testing::parseCsv(csvText());
    ASSERT_FALSE(refused.empty());
    EXPECT_EQ("File damaged [CRC Error]", refused.back().at(0));
  }
  EXPECT_EQ(0, fkt_LumoconvertCSVXLS(*engine, source.string(), target.string(), true));
  const std::vector<std::string> message = rowOf(testing::parseCsv(csvText()), "File Message");
  ASSERT_EQ(2u, message.size());
  EXPECT_TRUE(message[1].ends_with(" <File damaged [CRC Error]>")) << message[1];

  source = engine.folder() / "foreign.lev";
  std::ofstream(source, std::ios::binary) << "not a recorder file at all";
  EXPECT_EQ(1, fkt_LumoconvertCSVXLS(*engine, source.string(), target.string(), false));
  EXPECT_TRUE(fs::exists(source));
  EXPECT_NE(std::string::npos, engine.errorLog().find("fkt_LumoconvertCSVXLS(")) << engine.errorLog();

  source = engine.folder() / "missing.lev";
  EXPECT_EQ(1, fkt_LumoconvertCSVXLS(*engine, source.string(), target.string(), false));

  source = engine.folder() / "short.lev";
  writeImage(source, truncatedAt(whole, whole.size() - 6));
  EXPECT_EQ(1, fkt_LumoconvertCSVXLS(*engine, source.string(), target.string(), true));
  // With force the records read before the short delivery are written.
  const std::string shortCsv = csvText();
  EXPECT_NE(std::string::npos, shortCsv.find("\"12:00:03\",1.8,5,-0.4,70004")) << shortCsv;
  EXPECT_EQ(std::string::npos, shortCsv.find("\"12:00:04\"")) << shortCsv;
}

TEST_F(LumoConverter, ARunTimeErrorInAReadFailsTheConversionAndKeepsTheSource) {
  engine.program().options.channellist = {"ALL"};
  engine->lumoFunctions.DllLumogetAlarmInfo = [](auto...) -> std::int32_t { throw std::runtime_error("fault"); };
  ASSERT_EQ(1, convert(eventFile(), "lev", kOutputCsv));
  EXPECT_TRUE(fs::exists(source));
  EXPECT_NE(std::string::npos, engine.errorLog().find("LumoGetAlarmInfo")) << engine.errorLog();
  // The rows before the fault stay in the output.
  EXPECT_FALSE(rowOf(testing::parseCsv(csvText()), "Alarms").empty());
}

}  // namespace
}  // namespace qm::engine
