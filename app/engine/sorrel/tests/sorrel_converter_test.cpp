// The Sorrel direct converter on builder-made files of both layouts (fixed
// .vae/.vad, typed blocks .vse/.vsd) read through the reader library of the
// program folder: an event and a display recording against reference CSVs, the worksheet of each read back with the
// same cells, damaged, unreadable and truncated files.
//
// QM_UPDATE_GOLDEN=1 writes the references anew from the outputs.
#include "app/engine/sorrel/sorrel_converter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "app/engine/tests/engine_test_context.h"
#include "app/engine/tests/grid_compare.h"
#include "app/engine/tests/recording_run_page.h"
#include "app/engine/tests/reference_files.h"
#include "app/engine/tests/xls_readers.h"
#include "testsupport/damage.h"
#include "testsupport/scoped_env.h"
#include "testsupport/sorrel_block_file_builder.h"
#include "testsupport/sorrel_file_builder.h"

namespace qm::engine {
namespace {

namespace fs = std::filesystem;
using testing::expectReference;
using testing::Grid;
using testing::referenceFile;
using testing::rowOf;
using testing::withoutSoftwareLine;
using testsupport::SorrelChannel;
using testsupport::SorrelFileDescription;
using testsupport::SorrelFileKind;

constexpr std::uint32_t kLast = 1'700'000'000;  // 14.11.2023 22:13:20 UTC
constexpr std::uint16_t kMs = 1000;

SorrelChannel channel(std::int16_t number, std::string tag, std::string unit, std::int16_t decimals,
                      std::uint32_t flags = 0x2) {
  SorrelChannel c;
  c.number = number;
  c.tag = std::move(tag);
  c.unit = std::move(unit);
  c.decimals = decimals;
  c.flags = flags;
  return c;
}

// Event file sampled every second: measured, math and external channels
// (the external ones after the math ones), batch data, an alarm of one
// channel and one of every channel, a message.
SorrelFileDescription eventFile() {
  SorrelFileDescription d;
  d.kind = SorrelFileKind::Event;
  d.serial = "SN 77";
  d.fileMessage = "Golden; \"run\"";
  d.channels = {channel(1, "TI1", "degC", 1), channel(3, "", "bar", 0), channel(101, "CALC", "kW", 2, 0x4),
                channel(201, "EXT", "V", 0)};
  d.groups = {{.number = 1, .valid = 1, .name = "Boiler", .slots = {1, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                                     -1, -1, -1, -1}}};
  d.intervalUnit = kMs;
  d.intervalValue = 1000;
  d.dataCount = 6;
  d.firstTime = {.seconds = kLast - 5, .unit = kMs, .value = 250};
  d.lastTime = {.seconds = kLast, .unit = kMs, .value = 250};
  d.firstSample = 100;
  d.triggerSample = 102;
  d.value = [](std::size_t c, std::int32_t p, int) {
    const auto v = static_cast<std::int32_t>(c) * 11 + p * 37 % 50 - 20;
    return c == 2 ? v * 10000 : v;
  };
  d.alarms = {{.channel = 3, .time = {.seconds = kLast - 3, .unit = kMs, .value = 250}, .sample = 102,
               .status = 1, .levelBits = 2, .type = 1},
              {.channel = 0xFFFF, .time = {.seconds = kLast - 2, .unit = kMs, .value = 250}, .sample = 103,
               .status = 3, .levelBits = 16, .type = 9}};
  testsupport::SorrelMessage message;
  message.time = {.seconds = kLast - 1, .unit = kMs, .value = 250};
  message.sample = 104;
  message.entryKind = 1;
  message.text = "Valve open";
  message.user = "OP1";
  d.messages = {message};
  d.batch.present = 1;
  d.batch.name = "B-17";
  d.batch.number = 17;
  d.batch.startKind = 1;
  d.batch.startUser = "Eve";
  d.batch.descriptions[0] = {"Recipe", "Sterilise"};
  // Field by field: GCC 12 at -O3 takes the aggregate's unnamed time calendar for uninitialised.
  d.batch.comments[0].time.seconds = kLast;
  d.batch.comments[0].time.unit = kMs;
  d.batch.comments[0].time.value = 5;
  d.batch.comments[0].user = "Eve";
  d.batch.comments[0].text = "First";
  return d;
}

// The event recording with its message stored two seconds after its sample,
// so that the two time pairs differ.
SorrelFileDescription lateMessageEventFile() {
  SorrelFileDescription d = eventFile();
  d.messages[0].time.seconds += 2;
  return d;
}

// Display file sampled every half second, no batch: a linear channel and a
// logarithmic one, 0 to 100 on decades 0 to 3.
SorrelFileDescription displayFile() {
  SorrelFileDescription d;
  d.kind = SorrelFileKind::Display;
  d.serial = "SN 78";
  d.fileMessage = "Display";
  SorrelChannel log = channel(2, "LOG", "mbar", 0, 0x402);
  log.logLow = 0;  // the scale ends of a logarithmic channel
  log.logHigh = 100;
  log.scaleLow = 0;  // its decades
  log.scaleHigh = 3;
  d.channels = {channel(1, "LI1", "%", 1), log};
  d.groups = {{.number = 1, .valid = 1, .name = "Tank"}};
  d.intervalUnit = kMs;
  d.intervalValue = 500;
  d.dataCount = 5;
  d.firstTime = {.seconds = kLast - 2, .unit = kMs, .value = 250};
  d.lastTime = {.seconds = kLast, .unit = kMs, .value = 250};
  d.firstSample = 0;
  d.triggerSample = 0;
  d.value = [](std::size_t c, std::int32_t p, int k) {
    if (c == 1) return p == 0 ? (k == 0 ? 50 : 100) : p * 10 + k;
    return p * 3 - 4 + k;
  };
  return d;
}

// A display recording with an 8-byte channel (5) between a 2-byte one (1)
// and a 4-byte one (7), three samples a second apart.
SorrelFileDescription oddWidthDisplayFile() {
  SorrelFileDescription d;
  d.kind = SorrelFileKind::Display;
  d.channels = {channel(1, "LI1", "%", 1), channel(5, "WIDE", "bar", 0, 0x8), channel(7, "CNT", "pcs", 2, 0x4)};
  d.groups = {{.number = 1, .valid = 1, .name = "Tank"}};
  d.intervalUnit = kMs;
  d.intervalValue = 1000;
  d.dataCount = 3;
  d.firstTime = {.seconds = kLast - 2, .unit = kMs, .value = 0};
  d.lastTime = {.seconds = kLast, .unit = kMs, .value = 0};
  d.firstSample = 0;
  d.triggerSample = 0;
  d.value = [](std::size_t c, std::int32_t p, int k) {
    return static_cast<std::int32_t>(c) * 1000 - 5 + p * 10 + k;
  };
  return d;
}

// The recording in the layout the extension names, in its byte order: a
// block file holds it in its data block.
std::vector<std::uint8_t> image(const SorrelFileDescription& recording, const std::string& extension) {
  if (extension != "vse" && extension != "vsd") return testsupport::buildSorrelFixedFile(recording).bytes;
  testsupport::SorrelBlockFileDescription d;
  d.order = recording.order;
  d.blocks = {testsupport::sorrelBlock(testsupport::kSorrelDataBlock, testsupport::SorrelDataBody{recording})};
  return testsupport::buildSorrelBlockFile(d).bytes;
}

struct Fixture {
  const char* name;
  SorrelFileDescription (*build)();
  const char* extension;
  std::vector<std::string> channels;
};

const Fixture kFixtures[] = {
    {"sorrel_event", eventFile, "vae", {"1", "3"}},
    {"sorrel_event_all", eventFile, "vae", {"ALL"}},  // external channels after the math one
    {"sorrel_display", displayFile, "vad", {"ALL"}},
    // Message dates and clocks hold the stored time, the stored ones the sample time.
    {"sorrel_block_event", lateMessageEventFile, "vse", {"1", "3"}},
    {"sorrel_block_display", displayFile, "vsd", {"ALL"}},
};

class SorrelConverter : public ::testing::Test {
 protected:
  SorrelConverter() {
    engine.setSeparators(",", ".", ".", ",");
    auto& options = engine.program().options;
    options.alarminclusive = true;
    options.messageinclusive = true;
  }

  std::int16_t convert(const SorrelFileDescription& recording, const char* extension, double targetformat,
                       bool force = false) {
    source = engine.folder() / (std::string("golden.") + extension);
    testsupport::writeImage(source, image(recording, extension));
    engine.program().options.targetformat = targetformat;
    return fkt_SorrelconvertCSVXLS(*engine, source.string(), target.string(), force);
  }

  std::string csvText() const { return testing::fileText(fs::path(target).concat(".tmp")); }
  fs::path xls() const { return fs::path(target).concat(".tmp"); }

  testsupport::ScopedEnv zone_{"TZ", testsupport::kZoneUtc};
  testing::EngineTestContext engine;
  fs::path source;
  fs::path target = engine.folder() / "golden";
};

TEST_F(SorrelConverter, CsvIsTheReferenceAndTheWorksheetHoldsItsCells) {
  for (const Fixture& fixture : kFixtures) {
    SCOPED_TRACE(fixture.name);
    engine.program().options.channellist = fixture.channels;
    ASSERT_EQ(0, convert(fixture.build(), fixture.extension, kOutputCsv));
    const std::string csv = csvText();
    expectReference(referenceFile(std::string(fixture.name) + ".csv"), csv, withoutSoftwareLine);
    ASSERT_EQ(0, convert(fixture.build(), fixture.extension, kOutputWorksheet));
    testing::expectSameCells(testing::trimmed(testing::parseCsv(csv)), testing::trimmed(testing::readWithXlrd(xls())));
    EXPECT_EQ("", engine.errorLog());
  }
}

TEST_F(SorrelConverter, AlarmsLogScaleAndChannelListAsDecided) {
  engine.program().options.channellist = {"1", "3"};
  ASSERT_EQ(0, convert(eventFile(), "vae", kOutputCsv));
  Grid grid = testing::parseCsv(csvText());
  EXPECT_EQ((std::vector<std::string>{"3", "ON", "2", "Absolute value High", "H", "14.11.2023", "22:13:17.250",
                                      "2"}),
            rowOf(grid, "3"));
  // An alarm of every channel shows 0, and an unknown type leaves both type texts empty.
  EXPECT_EQ((std::vector<std::string>{"0", "ACK", "1234", "", "", "14.11.2023", "22:13:18.250", "3"}),
            rowOf(grid, "0"));
  EXPECT_EQ((std::vector<std::string>{"Number of Ext-Channels", "1"}), rowOf(grid, "Number of Ext-Channels"));
  EXPECT_EQ((std::vector<std::string>{"Channel No", "", "1", "3"}), rowOf(grid, "Channel No"));
  EXPECT_EQ((std::vector<std::string>{"Name", "", "TI1", "CH003"}), rowOf(grid, "Name"));
  EXPECT_EQ((std::vector<std::string>{"Batchno", "17"}), rowOf(grid, "Batchno"));
  // Whole seconds: no milliseconds in the time column; date, time and channels 1 and 3.
  EXPECT_EQ(3u + 1u, rowOf(grid, "14.11.2023").size());
  EXPECT_EQ("22:13:15", rowOf(grid, "14.11.2023").at(1));

  engine.program().options.channellist = {"ALL"};
  ASSERT_EQ(0, convert(displayFile(), "vad", kOutputCsv));
  grid = testing::parseCsv(csvText());
  EXPECT_TRUE(rowOf(grid, "Batchname").empty());
  const std::vector<std::string> first = rowOf(grid, "14.11.2023");
  ASSERT_EQ(6u, first.size());
  EXPECT_EQ("22:13:18.250", first[1]);
  EXPECT_NEAR(31.6227766016838, std::stod(first[4]), 1e-12);  // 50 on 0..100 over decades 0..3
  EXPECT_EQ("1000", first[5]);
}

TEST_F(SorrelConverter, LogChannelWithEqualBoundsGetsEmptyCellsAndOneReport) {
  SorrelFileDescription d = displayFile();
  d.channels[1].logHigh = 0;  // scale 0 to 0
  engine.program().options.channellist = {"ALL"};
  ASSERT_EQ(0, convert(d, "vad", kOutputCsv));
  const std::vector<std::string> first = rowOf(testing::parseCsv(csvText()), "14.11.2023");
  ASSERT_GE(first.size(), 4u);
  EXPECT_EQ(4u, first.size());  // the log channel's cells are empty
  const std::string log = engine.errorLog();
  std::size_t reports = 0;
  for (std::size_t at = log.find("fkt_logvalue"); at != std::string::npos; at = log.find("fkt_logvalue", at + 1)) {
    ++reports;
  }
  EXPECT_EQ(1u, reports) << log;
}

TEST_F(SorrelConverter, AChannelWithoutValuesGetsEmptyCellsAndSparesTheOthers) {
  engine.program().options.channellist = {"ALL"};
  using Row = std::vector<std::string>;
  const Grid expected = {{"14.11.2023", "22:13:18", "-0.5", "-0.4", "", "", "19.95", "19.96", ""},
                         {"14.11.2023", "22:13:19", "0.5", "0.6", "", "", "20.05", "20.06", ""},
                         {"14.11.2023", "22:13:20", "1.5", "1.6", "", "", "20.15", "20.16", ""}};
  for (const char* extension : {"vad", "vsd"}) {
    for (const testsupport::Order order : {testsupport::Order::Little, testsupport::Order::Big}) {
      SCOPED_TRACE(::testing::Message() << extension << (order == testsupport::Order::Big ? " big" : " little"));
      SorrelFileDescription d = oddWidthDisplayFile();
      d.order = order;
      ASSERT_EQ(0, convert(d, extension, kOutputCsv));
      const std::string csv = csvText();
      const Grid grid = testing::parseCsv(csv);
      EXPECT_EQ((Row{"Channel No", "", "1", "", "5", "", "7"}), rowOf(grid, "Channel No"));
      ASSERT_GE(grid.size(), expected.size());
      EXPECT_EQ(expected, Grid(grid.end() - static_cast<std::ptrdiff_t>(expected.size()), grid.end()));
      ASSERT_EQ(0, convert(d, extension, kOutputWorksheet));
      testing::expectSameCells(testing::trimmed(grid), testing::trimmed(testing::readWithXlrd(xls())));
      EXPECT_EQ("", engine.errorLog());
    }
  }
}

TEST_F(SorrelConverter, DamagedUnreadableAndTruncatedFilesFail) {
  engine.program().options.channellist = {"ALL"};
  engine.program().options.targetformat = kOutputCsv;
  std::vector<std::uint8_t> bytes = testsupport::buildSorrelFixedFile(eventFile()).bytes;
  bytes[bytes.size() - 3] ^= 0x01;  // a data byte no longer matches its CRC
  source = engine.folder() / "damaged.vae";
  testsupport::writeImage(source, bytes);
  // Twice in one run: the reader is closed after each, or the second could not open it.
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(1, fkt_SorrelconvertCSVXLS(*engine, source.string(), target.string(), false));
    const Grid refused = testing::parseCsv(csvText());
    ASSERT_FALSE(refused.empty());
    EXPECT_EQ("File damaged [CRC Error]", refused.back().at(0));
  }
  EXPECT_EQ(0, fkt_SorrelconvertCSVXLS(*engine, source.string(), target.string(), true));

  source = engine.folder() / "foreign.vae";
  std::ofstream(source, std::ios::binary) << "not a recorder file at all";
  EXPECT_EQ(1, fkt_SorrelconvertCSVXLS(*engine, source.string(), target.string(), false));
  EXPECT_NE(std::string::npos, engine.errorLog().find("fkt_SorrelconvertCSVXLS(")) << engine.errorLog();

  const std::vector<std::uint8_t> whole = testsupport::buildSorrelFixedFile(eventFile()).bytes;
  source = engine.folder() / "short.vae";
  testsupport::writeImage(source, testsupport::truncatedAt(whole, whole.size() - 6));
  EXPECT_EQ(1, fkt_SorrelconvertCSVXLS(*engine, source.string(), target.string(), true));
}

TEST_F(SorrelConverter, WithoutTheDataRowsTheCloseLineIsStillShown) {
  std::ofstream(engine.folder() / "test.lng", std::ios::binary) << "[MSG]\r\nclosefile=Schliessen\r\n";
  engine.program().options.language = (engine.folder() / "test.lng").string();
  testing::RecordingRunPage page;
  engine.program().runtime.runpageactive = true;
  engine.program().runtime.runform = &page;
  engine.program().options.channellist = {"ALL"};
  engine.program().options.measurementsinclusive = false;
  ASSERT_EQ(0, convert(displayFile(), "vsd", kOutputCsv));
  EXPECT_TRUE(rowOf(testing::parseCsv(csvText()), "date").empty());
  EXPECT_NE(page.lines.end(), std::find(page.lines.begin(), page.lines.end(), "Schliessen"));
}

TEST_F(SorrelConverter, AFileKindWithoutSamplesFailsWhenTheSamplesAreAskedFor) {
  SorrelFileDescription d = eventFile();
  d.kind = static_cast<SorrelFileKind>(3);  // neither event nor display data
  engine.program().options.channellist = {"ALL"};
  ASSERT_EQ(1, convert(d, "vae", kOutputCsv));
  EXPECT_NE(std::string::npos, engine.errorLog().find("fkt_SorrelconvertCSVXLS(")) << engine.errorLog();
  engine.program().options.measurementsinclusive = false;
  ASSERT_EQ(0, convert(d, "vae", kOutputCsv));
  EXPECT_TRUE(rowOf(testing::parseCsv(csvText()), "Channel No").empty());
}

}  // namespace
}  // namespace qm::engine
