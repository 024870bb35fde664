// The exports of DllLumoFileAccess: opening, handles, the statuses of the
// library and the text outputs at their published sizes.
#include <gtest/gtest.h>

#include <filesystem>

#include "readers/dataimage/tests/sample_images.h"
#include "readers/lumo/include/DllLumoFileAccess.h"
#include "readers/lumo/lumo_file_access.h"
#include "testsupport/data_image_builder.h"
#include "testsupport/guarded_text.h"
#include "testsupport/temp_dir.h"

namespace qm::readers::lumo {
namespace {

using namespace qm::testsupport;
using qm::readers::dataimage::test::everyBlockSpec;
using qm::readers::dataimage::test::plainSpec;

// Each test writes the images it builds into its own temporary folder. open expects LUMO_STATUS_OK
// and returns the handle, which is 0 when that expectation failed.
class LumoExports : public ::testing::Test {
 protected:
  // Without a name every write goes to file.lds, so a later write replaces the earlier file.
  std::string write(const Image& image, const char* name = "file.lds") {
    const auto path = dir_ / name;
    writeImage(path, image);
    return path.string();
  }
  std::uint32_t open(const Image& image) {
    std::uint32_t handle = 0;
    EXPECT_EQ(DllLumoopenReadFile(write(image).c_str(), &handle), LUMO_STATUS_OK);
    return handle;
  }
  TempDir dir_;
};

TEST_F(LumoExports, OpenStatuses) {
  // Model 0x20 is the one the ModelTextHoldsLumo1000Whole test reads as Lumo1000. With its records
  // cleared, the open answers LUMO_STATUS_NO_RECORD.
  DataImageSpec lumoWithout = plainSpec();
  lumoWithout.model = 0x20;
  lumoWithout.records.clear();
  DataImageSpec v17 = plainSpec();
  v17.version = 17;
  DataImageSpec year = plainSpec();
  // A first start field of 50 is refused with LUMO_STATUS_BAD_YEAR.
  year.start[0] = 50;
  struct Case {
    const char* label;
    std::string path;
    int status;
  } cases[] = {
      {"sound", write(buildDataImage(plainSpec()).bytes, "a.lev"), LUMO_STATUS_OK},
      {"missing", (dir_ / "missing.lds").string(), LUMO_STATUS_CANNOT_OPEN},
      {"a folder", dir_.path().string(), LUMO_STATUS_CANNOT_OPEN},
      {"shorter than a header", write(truncatedAt(buildDataImage(plainSpec()).bytes, 100), "b.lds"),
       LUMO_STATUS_UNKNOWN_FILE},
      {"Lumo1000 without records", write(buildDataImage(lumoWithout).bytes, "c.lds"), LUMO_STATUS_NO_RECORD},
      {"version 17", write(buildDataImage(v17).bytes, "d.lds"), LUMO_STATUS_UNKNOWN_FILE},
      {"year 50", write(buildDataImage(year).bytes, "e.lds"), LUMO_STATUS_BAD_YEAR},
  };
  // Each case is opened twice. With a handle, the seed 0xDEAD must become 0 exactly when the
  // status is not OK; with no handle, only the status is compared.
  for (const auto& c : cases) {
    std::uint32_t handle = 0xDEAD;
    EXPECT_EQ(DllLumoopenReadFile(c.path.c_str(), &handle), c.status) << c.label;
    EXPECT_EQ(handle == 0, c.status != LUMO_STATUS_OK) << c.label;
    // After a failed open this closes handle 0, which must be harmless.
    DllLumocloseReadFile(handle);
    // Without a place for the handle the file is still checked.
    EXPECT_EQ(DllLumoopenReadFile(c.path.c_str(), nullptr), c.status) << c.label;
  }
}

TEST_F(LumoExports, DeadHandlesAnswerOne) {
  const std::uint32_t handle = open(buildDataImage(everyBlockSpec()).bytes);
  ASSERT_NE(handle, 0u);
  DllLumocloseReadFile(handle);
  DllLumocloseReadFile(0);
  // There are three dead handles: 0, one just closed, and one never issued.
  for (std::uint32_t dead : {0u, handle, 0x12345u}) {
    int32_t written = 5;
    char text[LUMO_SERIAL_SIZE];
    EXPECT_EQ(DllLumogetCnctInfo(dead, text, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr),
              LUMO_STATUS_NO_HANDLE);
    EXPECT_EQ(DllLumogetChDataInfo(dead, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              LUMO_STATUS_NO_HANDLE);
    EXPECT_EQ(DllLumogetMeasData(dead, 0, 0, 1, nullptr, nullptr, nullptr, &written), LUMO_STATUS_NO_HANDLE);
    EXPECT_EQ(DllLumogetTimes(dead, 0, 1, nullptr, nullptr, &written), LUMO_STATUS_NO_HANDLE);
    EXPECT_EQ(DllLumogetAlarm(dead, 0, 0, 1, nullptr, &written), LUMO_STATUS_NO_HANDLE);
    EXPECT_EQ(DllLumogetLoopInfo(dead, 0, nullptr, nullptr, nullptr, nullptr), LUMO_STATUS_NO_HANDLE);
    // Every query returned before writing anything, so written keeps its seed of 5 across all
    // three handles.
    EXPECT_EQ(written, 5);
  }
}

TEST_F(LumoExports, TextsAtTheirSizesAndChannelOutsideWritesNothing) {
  DataImageSpec spec = everyBlockSpec();
  // The serial and tag are 16 characters and the unit is 6, so the copies are checked at full
  // length. GuardedText then shows that no byte landed past each published size.
  spec.serial = "SERIAL-NUMBER-16";
  spec.channels[0].unit = "unit6!";
  spec.channels[0].tag = "a tag of sixteen";
  const std::uint32_t handle = open(buildDataImage(spec).bytes);
  GuardedText serial(LUMO_SERIAL_SIZE), model(LUMO_MODEL_SIZE), name(LUMO_CHANNEL_NAME_SIZE),
      tag(LUMO_TAG_SIZE), unit(LUMO_UNIT_SIZE);
  int32_t crc = -7;
  ASSERT_EQ(DllLumogetBasicInfo(handle, serial.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, model.data(), &crc,
                                nullptr, nullptr),
            LUMO_STATUS_OK);
  EXPECT_EQ(serial.text(), "SERIAL-NUMBER-16");
  EXPECT_EQ(model.text(), "Vel100P");
  // crcStatus is 0 for an intact image; the damaged-body test expects 1.
  EXPECT_EQ(crc, 0);
  ASSERT_EQ(DllLumogetChDataInfo(handle, 0, nullptr, nullptr, name.data(), tag.data(), unit.data(), nullptr),
            LUMO_STATUS_OK);
  EXPECT_EQ(name.text(), "CH001");
  EXPECT_EQ(tag.text(), "a tag of sixteen");
  EXPECT_EQ(unit.text(), "unit6!");
  for (const auto* g : {&serial, &model, &name, &tag, &unit}) EXPECT_TRUE(g->guardIntact());

  GuardedText untouched(LUMO_CHANNEL_NAME_SIZE);
  int32_t decimals = -9;
  // The sample has three channels, so 3 and -1 both lie outside and answer LUMO_STATUS_NO_CHANNEL.
  EXPECT_EQ(DllLumogetChDataInfo(handle, 3, nullptr, nullptr, untouched.data(), nullptr, nullptr, &decimals),
            LUMO_STATUS_NO_CHANNEL);
  EXPECT_EQ(DllLumogetChDataInfo(handle, -1, nullptr, nullptr, untouched.data(), nullptr, nullptr, &decimals),
            LUMO_STATUS_NO_CHANNEL);
  // The name buffer still holds only its '#' fill and decimals keeps its -9, since nothing is
  // written unless the query succeeds.
  EXPECT_EQ(untouched.bytes(), std::string(LUMO_CHANNEL_NAME_SIZE, '#'));
  EXPECT_EQ(decimals, -9);
  DllLumocloseReadFile(handle);
}

TEST_F(LumoExports, BodyCrcDamageOpensAndReportsTheMismatch) {
  const BuiltDataImage built = buildDataImage(everyBlockSpec());
  // One byte of the data area is changed through withFlippedByte. The file still opens, and only
  // crcStatus shows the mismatch.
  const std::uint32_t handle = open(withFlippedByte(built.bytes, built.dataArea, 0x40));
  ASSERT_NE(handle, 0u);
  int32_t crc = -7;
  ASSERT_EQ(DllLumogetBasicInfo(handle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &crc, nullptr, nullptr),
            LUMO_STATUS_OK);
  EXPECT_EQ(crc, 1);
  int32_t word = 0;
  // Other records still read: loop record 0 gives its word 3.
  EXPECT_EQ(DllLumogetLoopInfo(handle, 0, &word, nullptr, nullptr, nullptr), LUMO_STATUS_OK);
  EXPECT_EQ(word, 3);
  DllLumocloseReadFile(handle);
}

TEST_F(LumoExports, ModelTextHoldsLumo1000Whole) {
  DataImageSpec spec = plainSpec();
  spec.model = 0x20;
  const std::uint32_t handle = open(buildDataImage(spec).bytes);
  GuardedText model(LUMO_MODEL_SIZE);
  ASSERT_EQ(DllLumogetBasicInfo(handle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, model.data(), nullptr, nullptr,
                                nullptr),
            LUMO_STATUS_OK);
  // The eight characters of Lumo1000 fit in LUMO_MODEL_SIZE with the guard intact.
  EXPECT_EQ(model.text(), "Lumo1000");
  EXPECT_TRUE(model.guardIntact());
  DllLumocloseReadFile(handle);
}

TEST_F(LumoExports, SampleRunsMeasAndMathAlike) {
  const std::uint32_t handle = open(buildDataImage(everyBlockSpec()).bytes);
  int16_t meas[6] = {}, math[6] = {};
  uint32_t timeA = 0, timeB = 0;
  int32_t eighthsA = -1, eighthsB = -1, writtenA = 0, writtenB = 0;
  ASSERT_EQ(DllLumogetMeasData(handle, 1, 1, 5, &timeA, &eighthsA, meas, &writtenA), LUMO_STATUS_OK);
  // DllLumogetMathData is an alias of DllLumogetMeasData, so the same column, first index and
  // count must give identical times, counts and values.
  ASSERT_EQ(DllLumogetMathData(handle, 1, 1, 5, &timeB, &eighthsB, math, &writtenB), LUMO_STATUS_OK);
  EXPECT_EQ(writtenA, 5);
  EXPECT_EQ(writtenA, writtenB);
  EXPECT_EQ(timeA, timeB);
  EXPECT_EQ(eighthsA, eighthsB);
  for (int j = 0; j < 5; ++j) {
    // Read from index 1, column 1 of the sample gives -1 to -5.
    EXPECT_EQ(meas[j], -(j + 1));
    EXPECT_EQ(meas[j], math[j]);
  }

  // The first index at the records kept: nothing written, times untouched.
  uint32_t time = 77;
  int32_t eighths = 7, written = 9;
  // The sample keeps 6 records, so a first index of 6 is one past the last; the call still answers
  // LUMO_STATUS_OK.
  ASSERT_EQ(DllLumogetMeasData(handle, 0, 6, 1, &time, &eighths, meas, &written), LUMO_STATUS_OK);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(time, 77u);
  EXPECT_EQ(eighths, 7);
  uint32_t seconds[2];
  int32_t parts[2];
  ASSERT_EQ(DllLumogetTimes(handle, 0, 0, seconds, parts, &written), LUMO_STATUS_OK);
  EXPECT_EQ(written, 0);
  DllLumocloseReadFile(handle);
}

TEST_F(LumoExports, BlockQueriesAnswerThreeOutside) {
  const std::uint32_t handle = open(buildDataImage(everyBlockSpec()).bytes);
  int32_t number = -1;
  EXPECT_EQ(DllLumogetTPVEventInfo(handle, 0, &number, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr),
            LUMO_STATUS_OK);
  EXPECT_EQ(number, 9);
  number = -1;
  // Index 1 lies outside the sample's events, so the call answers LUMO_STATUS_NO_RECORD and number
  // keeps its -1.
  EXPECT_EQ(DllLumogetTPVEventInfo(handle, 1, &number, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr),
            LUMO_STATUS_NO_RECORD);
  EXPECT_EQ(number, -1);
  int32_t any = -1, types[4] = {-1, -1, -1, -1};
  ASSERT_EQ(DllLumogetChAlarmInfo(handle, 1, &any, types), LUMO_STATUS_OK);
  EXPECT_EQ(any, 1);
  EXPECT_EQ(types[1], 5);
  GuardedText user(LUMO_USER_SIZE), text(LUMO_COMMENT_SIZE);
  EXPECT_EQ(DllLumogetBatchComment(handle, 1, user.data(), nullptr, nullptr, text.data()), LUMO_STATUS_OK);
  EXPECT_EQ(text.text(), "c1");
  // The user text is not compared; it is only checked to stay within LUMO_USER_SIZE.
  EXPECT_TRUE(user.guardIntact());
  DllLumocloseReadFile(handle);
}

TEST_F(LumoExports, EveryTruncationOpensOrIsRefused) {
  const Image image = buildDataImage(everyBlockSpec()).bytes;
  const std::string path = (dir_ / "cut.lds").string();
  // Every prefix of the image, from empty to whole, is written to the same path and opened.
  for (std::size_t length = 0; length <= image.size(); ++length) {
    writeImage(path, truncatedAt(image, length));
    std::uint32_t handle = 0;
    const int32_t status = DllLumoopenReadFile(path.c_str(), &handle);
    // The header, directory, CRC words and channel table must be whole.
    EXPECT_EQ(status, length < 208 + 9 * 8 + 4 + 3 * 64 + 2 ? LUMO_STATUS_UNKNOWN_FILE : LUMO_STATUS_OK) << length;
    if (status != LUMO_STATUS_OK) continue;
    int16_t values[6];
    int32_t written = -1;
    // A file cut inside its records must still open and never report more than the six values
    // asked for.
    EXPECT_EQ(DllLumogetMeasData(handle, 0, 0, 6, nullptr, nullptr, values, &written), LUMO_STATUS_OK);
    EXPECT_LE(written, 6);
    DllLumocloseReadFile(handle);
  }
}

TEST_F(LumoExports, ConnectInfoFromTheFileHeader) {
  ConnectInfo info;
  // getCnctInfoFile is static and needs no open reader; it reads the file's header straight from
  // disk.
  EXPECT_EQ(CDllLumoFileAccess::getCnctInfoFile(write(buildDataImage(plainSpec()).bytes), info), LUMO_STATUS_OK);
  EXPECT_EQ(info.serial, "SN0001");
  EXPECT_EQ(CDllLumoFileAccess::getCnctInfoFile((dir_ / "none").string(), info), LUMO_STATUS_CANNOT_OPEN);
  // A file of 207 bytes is one byte short of the header, so the read itself fails. The answer is
  // LUMO_STATUS_CANNOT_READ, not an unknown-file status.
  const auto small = write(Image(207, 0x75), "small.lds");
  EXPECT_EQ(CDllLumoFileAccess::getCnctInfoFile(small, info), LUMO_STATUS_CANNOT_READ);

  // The reader object reads anew on a second initialize.
  CDllLumoFileAccess reader;
  // A reader that was never initialized has no parser.
  EXPECT_EQ(reader.parser(), nullptr);
  ASSERT_EQ(reader.initialize(write(buildDataImage(plainSpec()).bytes)), LUMO_STATUS_OK);
  ASSERT_NE(reader.parser(), nullptr);
  EXPECT_EQ(reader.parser()->channelCount(), 1);
  ASSERT_EQ(reader.initialize(write(buildDataImage(everyBlockSpec()).bytes, "other.lds")), LUMO_STATUS_OK);
  // The second initialize replaces the first file: one channel becomes three.
  EXPECT_EQ(reader.parser()->channelCount(), 3);
  // The file is closed after the read: it may go while the reader stays.
  std::filesystem::remove(dir_ / "other.lds");
  // recordsKept still answers 6 after the file is gone, because the reader parses its own copy of
  // the bytes.
  EXPECT_EQ(reader.parser()->recordsKept(), 6);
}

}  // namespace
}  // namespace qm::readers::lumo
