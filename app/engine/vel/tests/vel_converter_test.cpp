// The Vel direct converter on builder-made files read through the front
// library of the program folder: four recordings against reference CSVs
// (standard and extended layout, event and display kind), the worksheet of
// each read back with the same cells, damaged, foreign and unreadable files.
//
// QM_UPDATE_GOLDEN=1 writes the references anew from the outputs.
#include "app/engine/vel/vel_converter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "app/bindings/vel/vel_functions.h"
#include "app/engine/tests/engine_test_context.h"
#include "app/engine/tests/grid_compare.h"
#include "app/engine/tests/reference_files.h"
#include "app/engine/tests/xls_readers.h"
#include "platform/process/shared_library.h"
#include "testsupport/damage.h"
#include "testsupport/vel_file_builder.h"

namespace qm::engine {
namespace {

namespace fs = std::filesystem;
using testing::expectReference;
using testing::Grid;
using testing::referenceFile;
using testing::rowOf;
using testing::withoutSoftwareLine;
using testsupport::calendarStamp;
using testsupport::VelChannelDescription;
using testsupport::VelFileDescription;
using testsupport::VelFileKind;
using testsupport::VelLayoutKind;

// Builds one channel description. Kind is 0 unless given; the tests pass kVelMathKind for the math
// channel.
VelChannelDescription channel(std::int16_t number, std::string tag, std::string unit, std::uint8_t decimals,
                              std::uint8_t kind = 0) {
  VelChannelDescription c;
  c.number = number;
  c.tag = std::move(tag);
  c.unit = std::move(unit);
  c.decimals = decimals;
  c.kind = kind;
  return c;
}

// Values of both signs; those of the math channel's columns (from
// `mathColumn` on) beyond 16 bits.
std::function<std::int32_t(std::uint32_t, std::size_t)> values(std::size_t mathColumn) {
  // Gives a fixed value for each record and column. (record·37 + column·11) mod 200, minus 100,
  // gives -100 to 99, and columns from mathColumn add 100000·(column+1). For example, record 3
  // with column 1 gives 122 − 100 = 22. Record 0 with column 2, where mathColumn is 2, gives 22 −
  // 100 + 300000 = 299922.
  return [mathColumn](std::uint32_t record, std::size_t column) {
    const auto r = static_cast<std::int32_t>(record);
    const auto c = static_cast<std::int32_t>(column);
    return (r * 37 + c * 11) % 200 - 100 + (column >= mathColumn ? 100000 * (c + 1) : 0);
  };
}

// The base every fixture shares: serial, a file message holding a semicolon and quotes, trigger at
// record 2, twelve records and two channel groups. Callers add the channels and values.
VelFileDescription common(VelLayoutKind layout, VelFileKind kind) {
  VelFileDescription d;
  d.layout = layout;
  d.kind = kind;
  d.serial = "SN 77";
  d.fileMessage = "Golden; \"run\"";
  d.triggerPosition = 2;
  d.triggerTime = calendarStamp(2024, 3, 1, 12, 0, 0, 4);
  d.recordCount = 12;
  d.groups = {{.name = "Boiler", .places = {1, 2}}, {.name = "Tank", .places = {3}}};
  return d;
}

// Event file sampled every second: alarms (one never released), a message and batch data.
VelFileDescription standardEvent() {
  VelFileDescription d = common(VelLayoutKind::Standard, VelFileKind::Event);
  d.channels = {channel(1, "TI101", "degC", 1), channel(2, "", "bar", 0),
                channel(31, "FQ", "m3", 2, testsupport::kVelMathKind)};
  d.value = values(2);
  // The second alarm has an invalid release stamp and offRecord 0, which makes it the one never
  // released.
  d.alarms = {{.channel = 1, .level = 0, .type = 1, .onTime = calendarStamp(2024, 3, 1, 11, 59, 59, 2),
               .onRecord = 3, .offTime = calendarStamp(2024, 3, 1, 12, 0, 1, 0), .offRecord = 5},
              {.channel = 31, .level = 2, .type = 4, .onTime = calendarStamp(2024, 3, 1, 12, 0, 2, 0),
               .onRecord = 7, .offTime = testsupport::invalidVelStamp(), .offRecord = 0}};
  d.messages = {{.text = "Valve open", .time = calendarStamp(2024, 3, 1, 12, 0, 3, 6), .record = 8, .number = 0,
                 .entryKind = 2, .user = "OP1"}};
  testsupport::VelBatchDescription batch;
  batch.texts = true;
  batch.application = "Sterilise";
  batch.name = "B-17";
  batch.number = 17;
  batch.commentUser = "Eve";
  batch.comments = {"First", "", "Third"};
  batch.commentTime = calendarStamp(2024, 3, 2, 8, 30, 0, 7);
  d.batch = batch;
  return d;
}

// Display file sampled every half second, no batch data.
VelFileDescription standardDisplay() {
  VelFileDescription d = common(VelLayoutKind::Standard, VelFileKind::Display);
  d.intervalUnit = 3;
  d.intervalValue = 500;
  d.channels = {channel(3, "LI3", "%", 1), channel(35, "", "kg", 3, testsupport::kVelMathKind)};
  d.value = values(2);
  return d;
}

VelFileDescription extended(VelFileKind kind) {
  VelFileDescription d = common(VelLayoutKind::Extended, kind);
  d.channels = {channel(150, "EXT", "V", 0), channel(7, "MEAS", "A", 2),
                channel(269, "CALC", "W", 1, testsupport::kVelMathKind)};
  d.value = values(kind == VelFileKind::Event ? 2 : 4);
  d.alarms = {{.channel = 150, .level = 1, .type = 7, .onTime = calendarStamp(2024, 3, 1, 12, 0, 1, 0),
               .onRecord = 2, .offTime = calendarStamp(2024, 3, 1, 12, 0, 4, 4), .offRecord = 4}};
  return d;
}

// One reference case: its name (also the reference file's name), the builder of its recording, and
// the channel list option used for it.
struct Fixture {
  const char* name;
  VelFileDescription (*build)();
  std::vector<std::string> channels;
};

// Lambdas without captures convert to the function pointer that build expects.
const Fixture kFixtures[] = {
    {"vel_standard_event", standardEvent, {"ALL"}},
    {"vel_standard_display", standardDisplay, {"ALL"}},
    {"vel_extended_event", [] { return extended(VelFileKind::Event); }, {"ALL"}},
    {"vel_extended_display", [] { return extended(VelFileKind::Display); }, {"8", "270"}},
};

class VelConverter : public ::testing::Test {
 protected:
  // Fixed separators, so the texts compared below do not depend on the machine running the test.
  // Alarm and message sections are switched on so the CSV holds the rows that the references and
  // row checks expect.
  VelConverter() {
    engine.setSeparators(",", ".", ".", ",");
    auto& options = engine.program().options;
    options.alarminclusive = true;
    options.messageinclusive = true;
  }

  // Writes a freshly built file over source on each call, so each conversion reads exactly the
  // given recording. Returns the converter's status, which is 0 on success.
  std::int16_t convert(const VelFileDescription& recording, double targetformat, bool force = false) {
    testsupport::writeImage(source, testsupport::buildVelFile(recording).bytes);
    engine.program().options.targetformat = targetformat;
    return fkt_VelconvertCSVXLS(*engine, source.string(), target.string(), force);
  }

  std::string csvText() const { return testing::fileText(fs::path(target).concat(".tmp")); }
  fs::path xls() const { return fs::path(target).concat(".tmp"); }

  testing::EngineTestContext engine;
  fs::path source = engine.folder() / "golden.vds";
  fs::path target = engine.folder() / "golden";
};

TEST_F(VelConverter, CsvIsTheReferenceAndTheWorksheetHoldsItsCells) {
  // For each fixture, the CSV is checked against its reference with the Software line left out.
  // Then the worksheet of the same recording, read back by xlrd, must hold the same cells as that
  // CSV once both are trimmed. The error log must stay empty throughout.
  for (const Fixture& fixture : kFixtures) {
    SCOPED_TRACE(fixture.name);
    engine.program().options.channellist = fixture.channels;
    ASSERT_EQ(0, convert(fixture.build(), kOutputCsv));
    const std::string csv = csvText();
    expectReference(referenceFile(std::string(fixture.name) + ".csv"), csv, withoutSoftwareLine);
    ASSERT_EQ(0, convert(fixture.build(), kOutputWorksheet));
    testing::expectSameCells(testing::trimmed(testing::parseCsv(csv)), testing::trimmed(testing::readWithXlrd(xls())));
    EXPECT_EQ("", engine.errorLog());
  }
}

TEST_F(VelConverter, AlarmsBatchAndTimeColumnAsDecided) {
  engine.program().options.channellist = {"ALL"};
  ASSERT_EQ(0, convert(standardEvent(), kOutputCsv));
  Grid grid = testing::parseCsv(csvText());
  // The first alarm shows its serial; one not released ends after its release clock.
  EXPECT_EQ((std::vector<std::string>{"1", "1", "Absolute value High", "01.03.2024", "11:59:59.250", "2",
                                      "01.03.2024", "12:00:01.000", "4"}),
            rowOf(grid, "1"));
  // The expected serials are one less than the builder's records: 3 gives "2", 5 gives "4" and 7
  // gives "6". The unreleased alarm's row ends after its occurrence serial once rowOf drops the
  // empty trailing cells.
  EXPECT_EQ((std::vector<std::string>{"3", "3", "Difference Low", "01.03.2024", "12:00:02.000", "6"}),
            rowOf(grid, "3"));
  EXPECT_EQ((std::vector<std::string>{"Batchno", "17"}), rowOf(grid, "Batchno"));
  // Sampled every whole second: no milliseconds.
  EXPECT_EQ("11:59:58", rowOf(grid, "01.03.2024").at(1));

  // The display fixture has no batch and samples every half second, so its first time carries
  // milliseconds.
  ASSERT_EQ(0, convert(standardDisplay(), kOutputCsv));
  grid = testing::parseCsv(csvText());
  EXPECT_TRUE(rowOf(grid, "Batchno").empty());
  EXPECT_EQ("11:59:59.500", rowOf(grid, "01.03.2024").at(1));
}

TEST_F(VelConverter, ValuesOfManyDecimalsAreWrittenPositionally) {
  engine.program().options.channellist = {"ALL"};
  VelFileDescription d = common(VelLayoutKind::Standard, VelFileKind::Event);
  d.channels = {channel(1, "NINE", "A", 9), channel(2, "SIX", "A", 6),
                channel(31, "WIDE", "A", 3, testsupport::kVelMathKind)};
  d.value = [](std::uint32_t, std::size_t column) {
    // Raw integers per column; each channel's decimals place the point. 3816 with 9 gives
    // 0.000003816, -5 with 6 gives -0.000005, and -2'000'000'000 with 3 gives -2000000.
    constexpr std::int32_t kRaw[] = {3816, -5, -2'000'000'000};
    return kRaw[column];
  };
  ASSERT_EQ(0, convert(d, kOutputCsv));
  const std::vector<std::string> sample = rowOf(testing::parseCsv(csvText()), "01.03.2024");
  // Date, time and the three channel values.
  ASSERT_EQ(5u, sample.size());
  EXPECT_EQ("0.000003816", sample[2]);
  EXPECT_EQ("-0.000005", sample[3]);
  EXPECT_EQ("-2000000", sample[4]);
}

TEST_F(VelConverter, DamagedFileNeedsForce) {
  VelFileDescription recording = standardEvent();
  const testsupport::VelBuiltFile built = testsupport::buildVelFile(recording);
  std::vector<std::uint8_t> bytes = built.bytes;
  bytes[built.dataAt] ^= 0x01;  // the body no longer matches its CRC
  engine.program().options.channellist = {"ALL"};
  engine.program().options.targetformat = kOutputCsv;
  testsupport::writeImage(source, bytes);
  // Without force the damaged file fails with status 1. The CSV then holds only three rows, the
  // last one naming the damage.
  EXPECT_EQ(1, fkt_VelconvertCSVXLS(*engine, source.string(), target.string(), false));
  const Grid refused = testing::parseCsv(csvText());
  ASSERT_FALSE(refused.empty());
  EXPECT_EQ("File damaged [CRC Error]", refused.back().at(0));
  EXPECT_EQ(3u, refused.size());

  // With force the same file converts with status 0. The file message carries the damage note in
  // angle brackets, the sample heading is written, and the error log stays empty.
  EXPECT_EQ(0, fkt_VelconvertCSVXLS(*engine, source.string(), target.string(), true));
  const std::string forced = csvText();
  EXPECT_NE(std::string::npos, forced.find("\"Golden run <File damaged [CRC Error]>\"")) << forced;
  EXPECT_NE(std::string::npos, forced.find("\"date\",\"time\""));
  EXPECT_EQ("", engine.errorLog());
}

TEST_F(VelConverter, AReadFailingFailsTheConversionAfterTheRowsBeforeIt) {
  const testsupport::VelBuiltFile built = testsupport::buildVelFile(standardEvent());
  engine.program().options.channellist = {"ALL"};
  engine.program().options.targetformat = kOutputCsv;
  // Four bytes are cut from the end. The header still reports 12 records, and the samples up to
  // 12:00:08 are written before status 1 and a report naming the converter.
  testsupport::writeImage(source, testsupport::truncatedAt(built.bytes, built.bytes.size() - 4));
  EXPECT_EQ(1, fkt_VelconvertCSVXLS(*engine, source.string(), target.string(), true));
  EXPECT_NE(std::string::npos, csvText().find("\"Number of Data\",12")) << csvText();
  EXPECT_NE(std::string::npos, engine.errorLog().find("fkt_VelconvertCSVXLS(")) << engine.errorLog();
  // The records before the refused last one are written.
  EXPECT_NE(std::string::npos, csvText().find("\"12:00:08\""));
  EXPECT_EQ(std::string::npos, csvText().find("\"12:00:09\""));
}

// The error log's reports that name the converter.
std::size_t reportsOf(const std::string& log, const std::string& name) {
  std::size_t count = 0;
  // Counts each occurrence, resuming the search one character past the last hit.
  for (std::size_t at = log.find(name); at != std::string::npos; at = log.find(name, at + 1)) ++count;
  return count;
}

TEST_F(VelConverter, ForeignFileFailsWithOneReport) {
  engine.program().options.targetformat = kOutputCsv;
  // A text that is no Vel file gives one failure and exactly one report naming the converter.
  std::ofstream(source, std::ios::binary) << "not a recorder file at all";
  EXPECT_EQ(1, fkt_VelconvertCSVXLS(*engine, source.string(), target.string(), false));
  EXPECT_EQ(1u, reportsOf(engine.errorLog(), "fkt_VelconvertCSVXLS(")) << engine.errorLog();
}

TEST_F(VelConverter, MissingLibraryFailsWithOneReport) {
  // The reader library is pointed at a file that does not exist in the test folder, so VelGetInfo
  // fails. Its own report is the only one; none names the converter.
  engine->velFunctions = bindings::velLibraryFunctions(std::make_shared<bindings::ReaderLibrary>(
      std::make_shared<platform::DlopenLoader>(), (engine.folder() / "none").string(), bindings::kVelLibraryName));
  EXPECT_EQ(1, convert(standardEvent(), kOutputCsv));
  const std::string log = engine.errorLog();
  EXPECT_EQ(1u, reportsOf(log, "VelGetInfo()")) << log;
  EXPECT_EQ(0u, reportsOf(log, "fkt_VelconvertCSVXLS(")) << log;
}

}  // namespace
}  // namespace qm::engine
