// The Teal direct converter on builder-made containers read through the
// reader libraries of the program folder: an event and a display recording
// against reference CSVs, the worksheet of each read back with the same
// cells; damaged, "?" and unopenable files.
//
// QM_UPDATE_GOLDEN=1 writes the references anew from the outputs.
#include <gtest/gtest.h>

#include "app/engine/teal/teal_converter.h"
#include "app/engine/tests/engine_test_context.h"
#include "app/engine/tests/grid_compare.h"
#include "app/engine/tests/reference_files.h"
#include "app/engine/tests/xls_readers.h"
#include "app/services/program/program_context.h"
#include "testsupport/scoped_env.h"
#include "testsupport/teal_container_builder.h"

namespace qm::engine {
namespace {

namespace fs = std::filesystem;
using testing::expectReference;
using testing::Grid;
using testing::referenceFile;
using testing::rowOf;
using testing::withoutSoftwareLine;
using namespace qm::testsupport;

// An event recording sampled every second: a 16-bit channel with one
// decimal, one without a tag and a measured channel of 32-bit values; a
// released and an unreleased alarm, two messages, a group and batch data.
DataImageSpec eventImage() {
  DataImageSpec spec;
  spec.fileKind = 0;
  // The record loop gives rows such as r=0 → {-10, 0, 70000} and r=5 → {25, 625, 70005}; the third
  // values exceed 16 bits, which the wide channel's data type 6 must hold.
  spec.serial = "TL0000000000042E";
  spec.message = "Golden; \"run\"";
  spec.startReason = 2;
  spec.stopReason = 4;
  spec.samplesBefore = 1;
  spec.start = calendarStamp(2024, 3, 1, 12, 0, 0);
  DataImageChannel wide = dataImageChannel(2, "COUNT", "pcs", 0);
  wide.dataType = 6;
  spec.channels = {dataImageChannel(0, "TI1", "degC", 1), dataImageChannel(1, "", "bar", 2), wide};
  for (int r = 0; r < 6; ++r) spec.records.push_back({r * 7 - 10, r * 125, 70000 + r});
  DataImageAlarm released;
  released.channel = 0;
  released.level = 2;
  released.type = 1;
  released.onSample = 1;
  released.offSample = 4;
  released.ackSample = 5;
  released.user = "ackuser";
  // Copied from the released alarm, so the open alarm keeps user "ackuser", which its CSV row
  // still shows.
  DataImageAlarm open = released;
  open.channel = 1;
  open.level = 0;
  open.type = 2;
  open.onSample = 3;
  open.off[5] = 0xFF;  // never released nor acknowledged
  open.offSample = 0;
  open.ack[5] = 0xFF;
  open.ackSample = 0;
  DataImageMessage start;
  start.text = "Valve open";
  start.sample = 2;
  start.attributeB = 3;
  start.attributeC = 2;
  start.user = "op";
  // Copied from start, so the stop message keeps user "op" and attributeB 3; only text, sample and
  // attributeC differ.
  DataImageMessage stop = start;
  stop.text = "Valve shut";
  stop.sample = 5;
  stop.attributeC = 5;
  DataImageGroup group;
  group.name = "Boiler";
  group.members = {0, 1, 2, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  DataImageBatch batch;
  batch.startKind = 1;
  batch.stopKind = 7;
  batch.startUser = "starter";
  batch.texts = {"application", "supervisor", "manager"};
  batch.name = "lot 7";
  batch.number = -1;
  batch.users = {"u0", "u1", "u2"};
  batch.comments = {"c0", "c1", "c2"};
  spec.blocks = {{0x01, 2, alarmRecords({released, open}, true)},
                 {0x10, 2, messageRecords({start, stop}, 68)},
                 {0x40, 1, groupRecord(group)},
                 {0x20, 1, batchRecord(batch, true)}};
  return spec;
}

// A display recording sampled every half second, no batch, no signatures.
DataImageSpec displayImage() {
  DataImageSpec spec;
  spec.fileKind = 1;
  spec.serial = "TL0000000000043D";
  spec.message = "Display";
  spec.intervalUnit = 3;
  spec.intervalValue = 500;
  spec.channels = {dataImageChannel(0, "LI1", "%", 1), dataImageChannel(1, "FI2", "l/h", 0)};
  for (int r = 0; r < 4; ++r) spec.records.push_back({r - 2, r + 3, 25 * r, 25 * r + 50});
  return spec;
}

// The event block sits between signature, log and signature status blocks, so the CSV carries the
// signature and log rows that the signature test reads.
TealContainerDescription eventContainer() {
  TealContainerDescription d;
  d.keyWord = 0x1F2E3D4C;
  d.blocks = {tealBlock(kTealSignatureInfoBlock, tealSignatureInfoSample()),
              tealBlock(kTealLogBlock, tealLogSample()),
              tealBlock(kTealEventBlock, TealDataBody{eventImage()}),
              tealBlock(kTealSignatureStatusBlock, tealSignatureStatusSample())};
  return d;
}

TealContainerDescription displayContainer() {
  TealContainerDescription d;
  // Only a display block, with no signature or log blocks; the damaged-file tests start from this
  // container.
  d.blocks = {tealBlock(kTealDisplayBlock, TealDataBody{displayImage()})};
  return d;
}

// Ties a reference name to the container builder and the source extension; the reference CSV is
// looked up as name plus ".csv".
struct Fixture {
  const char* name;
  TealContainerDescription (*build)();
  const char* extension;
};

const Fixture kFixtures[] = {
    {"teal_event", eventContainer, "vbe"},
    {"teal_display", displayContainer, "vbd"},
};

class TealGolden : public ::testing::Test {
 protected:
  // The constructor sets separators and options once; convert() changes only targetformat, so
  // every conversion in a test shares these settings.
  TealGolden() {
    engine.setSeparators(",", ".", ".", ",");
    auto& options = engine.program().options;
    // All channels and the alarm, message and signature sections are enabled, so the outputs hold
    // the rows the tests search with rowOf.
    options.channellist = {"ALL"};
    options.alarminclusive = true;
    options.messageinclusive = true;
    options.signatureinclusive = true;
  }

  std::int16_t convert(const TealContainerDescription& container, const char* extension, double targetformat,
                       bool force = false) {
    // Every call writes its container to the same name golden.<extension>, replacing the container
    // of an earlier call in the same test.
    source = engine.folder() / (std::string("golden.") + extension);
    writeTealContainer(source, container);
    engine.program().options.targetformat = targetformat;
    // Returns the converter's status: the tests expect 0 when a file converts and 1 when it is
    // refused.
    return fkt_TealconvertCSVXLS(*engine, source.string(), target.string(), force);
  }

  // CSV and worksheet are both read at the target base with ".tmp" appended, whatever targetformat
  // was asked for.
  std::string csvText() const { return testing::fileText(fs::path(target).concat(".tmp")); }
  fs::path xls() const { return fs::path(target).concat(".tmp"); }

  // The library opens the source again: the converter closed its reader.
  bool sourceIsFree() {
    std::int32_t mask = 0;
    std::uint32_t handle = 0;
    // Mask and handle start at zero, so a failed open that leaves the handle untouched needs no
    // close.
    const std::int32_t status = engine->tealFunctions.DllTealopenReadFile(source.c_str(), &mask, &handle);
    if (handle != 0) engine->tealFunctions.DllTealcloseReadFile(handle);
    return status == TEAL_STATUS_OK;
  }

  // Declared first, so TZ is UTC before the engine context is built and stays so until that
  // context is gone, since members are destroyed in reverse order.
  ScopedEnv zone_{"TZ", kZoneUtc};
  testing::EngineTestContext engine;
  fs::path source;
  // Initialised from engine.folder(), which works only because engine is declared above target.
  fs::path target = engine.folder() / "golden";
};

TEST_F(TealGolden, CsvIsTheReferenceAndTheWorksheetHoldsItsCells) {
  for (const Fixture& fixture : kFixtures) {
    SCOPED_TRACE(fixture.name);
    // Each fixture converts twice from a freshly written container, CSV first; the worksheet must
    // then hold exactly the CSV's cells once both grids are trimmed.
    ASSERT_EQ(0, convert(fixture.build(), fixture.extension, kOutputCsv));
    const std::string csv = csvText();
    expectReference(referenceFile(std::string(fixture.name) + ".csv"), csv, withoutSoftwareLine);
    ASSERT_EQ(0, convert(fixture.build(), fixture.extension, kOutputWorksheet));
    testing::expectSameCells(testing::trimmed(testing::parseCsv(csv)),
                             testing::trimmed(testing::readWithXlrd(xls())));
    // An empty error log after both conversions, and a source the library can open again, are
    // required for every fixture.
    EXPECT_EQ("", engine.errorLog());
    EXPECT_TRUE(sourceIsFree());
  }
}

TEST_F(TealGolden, SignatureAlarmAndBatchRowsAsTheBuilderWroteThem) {
  ASSERT_EQ(0, convert(eventContainer(), "vbe", kOutputCsv));
  const Grid grid = testing::parseCsv(csvText());
  EXPECT_EQ("Operating Log Count", rowOf(grid, "Operating Log Count").at(0));
  EXPECT_EQ("5", rowOf(grid, "Operating Log Count").at(1));
  EXPECT_NE(std::string::npos, rowOf(grid, "Signature 1").at(1).find("/ alice / PASS /"));
  EXPECT_NE(std::string::npos, rowOf(grid, "Signature 2").at(1).find("/ FAIL /"));
  EXPECT_NE(std::string::npos, rowOf(grid, "Signature 3").at(1).find("/ unsignin /"));
  // Batch number -1 from the builder appears as "-1"; comment user 2 is "u1" and header 3 is
  // "manager", one-based positions in the builder's lists.
  EXPECT_EQ("-1", rowOf(grid, "Batchno").at(1));
  EXPECT_EQ("u1", rowOf(grid, "Batch Comment User 2").at(1));
  EXPECT_EQ("manager", rowOf(grid, "Header 3").at(1));
  // The channels built with indices 0, 1 and 2 appear as "1", "2" and "3", after an empty second
  // cell.
  EXPECT_EQ((std::vector<std::string>{"Channel No", "", "1", "2", "3"}), rowOf(grid, "Channel No"));
}

// The event recording as the last 6 of 16 samples: the first alarm went on,
// off and was acknowledged before the first record the file keeps.
TEST_F(TealGolden, AnAlarmEndedBeforeTheFirstKeptRecordShowsItsTimesAtRecordZero) {
  TealContainerDescription container = eventContainer();
  DataImageSpec image = eventImage();
  // With 16 samples in total and 6 records, the file keeps samples 10 to 15, so the released
  // alarm's samples 1, 4 and 5 lie before the first kept record.
  image.totalSamples = 16;
  // Only the event block's body is replaced; the signature, log and status blocks stay as
  // eventContainer() built them.
  for (TealBlockSpec& block : container.blocks) {
    if (block.type == kTealEventBlock) block.body = TealDataBody{image};
  }
  ASSERT_EQ(0, convert(container, "vbe", kOutputCsv));
  const std::string csv = csvText();
  const Grid grid = testing::parseCsv(csv);
  // The released alarm shows its on, off and acknowledge times, with "0" in each record-number
  // column.
  EXPECT_EQ((std::vector<std::string>{"1", "3", "Absolute value High", "01.03.2024", "12:00:01.000", "0",
                                      "01.03.2024", "12:00:02.000", "0", "0", "01.03.2024", "12:00:03.000",
                                      "ackuser", "0"}),
            rowOf(grid, "1"));
  // Never released nor acknowledged: no time, no record number.
  EXPECT_EQ((std::vector<std::string>{"2", "1", "Absolute value Low", "01.03.2024", "12:00:01.000", "0", "", "", "",
                                      "", "", "", "ackuser", "0"}),
            rowOf(grid, "2"));
  ASSERT_EQ(0, convert(container, "vbe", kOutputWorksheet));
  testing::expectSameCells(testing::trimmed(grid), testing::trimmed(testing::readWithXlrd(xls())));
  EXPECT_EQ("", engine.errorLog());
}

TEST_F(TealGolden, DamagedFilesWithAndWithoutForce) {
  TealContainerDescription damaged = displayContainer();
  damaged.breakCrc = true;  // the container CRC word
  // Without force a broken CRC fails with 1, yet a three-row CSV is still written, whose third row
  // names the fault.
  ASSERT_EQ(1, convert(damaged, "vbd", kOutputCsv, false));
  const Grid refused = testing::trimmed(testing::parseCsv(csvText()));
  ASSERT_EQ(3u, refused.size());
  EXPECT_EQ("File damaged [CRC Error]", refused[2].at(0));
  EXPECT_TRUE(sourceIsFree());

  // With force the same file converts with 0, and the fault is appended to the file message
  // "Display".
  ASSERT_EQ(0, convert(damaged, "vbd", kOutputCsv, true));
  EXPECT_EQ("Display <File damaged [CRC Error]>", rowOf(testing::parseCsv(csvText()), "File Message").at(1));
  EXPECT_TRUE(sourceIsFree());
}

TEST_F(TealGolden, AKindWithoutSamplesAndAnUnopenableFileFail) {
  // Both data blocks: neither an event nor a display file.
  TealContainerDescription both = displayContainer();
  both.blocks.push_back(tealBlock(kTealEventBlock, TealDataBody{eventImage()}));
  // With a display and an event block in one container the converter fails and leaves the source
  // file in place.
  ASSERT_EQ(1, convert(both, "vbe", kOutputCsv));
  EXPECT_TRUE(fs::exists(source));
  EXPECT_TRUE(sourceIsFree());

  source = engine.folder() / "garbage.vbe";
  // 96 bytes all of one value make a file the reader library cannot open.
  writeImage(source, Image(96, 0x5A));
  // targetformat is set here because convert() would write a container over the garbage file.
  engine.program().options.targetformat = kOutputCsv;
  EXPECT_EQ(1, fkt_TealconvertCSVXLS(*engine, source.string(), target.string(), false));
  EXPECT_TRUE(fs::exists(source));
}

}  // namespace
}  // namespace qm::engine
