// The front library's type test and dispatch to the two inner libraries.
#include <gtest/gtest.h>

#include <cstring>

#include "readers/vel/front/include/DllVelFileAccess32.h"
#include "readers/vel/tests/vel_front_calls.h"
#include "readers/vel/tests/vel_sample_files.h"
#include "testsupport/damage.h"
#include "testsupport/temp_dir.h"

namespace qm::readers::vel {
namespace {

using testsupport::VelFileDescription;
using testsupport::VelFileKind;

// Fill pattern for outputs a query should leave alone. As an int32_t it keeps its upper half when
// only two bytes are written over it.
constexpr int32_t kMarker = 0x5A5A5A5A;

// The standard display sample relabelled as an event recording, so the two files differ only in
// kind.
VelFileDescription standardEvent() {
  auto recording = test::standardDisplay();
  recording.kind = VelFileKind::Event;
  return recording;
}

class VelFront : public testing::Test {
 protected:
  // Each call writes a fresh numbered file (f1.vds, f2.vds, ...), so cases within one test never
  // overwrite each other.
  std::string write(const VelFileDescription& recording) {
    return test::writeFile(dir_ / ("f" + std::to_string(++files_) + ".vds"), recording);
  }

  testsupport::TempDir dir_;
  int files_ = 0;
};

TEST_F(VelFront, DispatchesByType) {
  const struct {
    const char* label;
    VelFileDescription recording;
    int16_t type;
    int32_t external;
  } cases[] = {
      {"standard event", standardEvent(), VEL_TYPE_STANDARD_EVENT, -1},
      {"standard display", test::standardDisplay(), VEL_TYPE_STANDARD_DISPLAY, -1},
      {"extended event", test::extendedFile(VelFileKind::Event), VEL_TYPE_EXTENDED_EVENT, 1},
      {"extended display", test::extendedFile(VelFileKind::Display), VEL_TYPE_EXTENDED_DISPLAY, 1},
  };
  // For each type, the type test, both info queries and both connection queries must agree, and
  // reading one value must follow the file's layout.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = write(c.recording);
    EXPECT_EQ(c.type, DllVelgetTypeFile(path.c_str()));
    uint32_t handle = 0;
    ASSERT_EQ(VEL_STATUS_OK, DllVelopenReadFile(path.c_str(), &handle));
    EXPECT_EQ(c.type, test::info2(handle).type);
    EXPECT_EQ(c.external, test::info(handle).external);
    // Both layouts report 48 or 49 to the connection queries.
    const int16_t connectType = c.type % 2 == 0 ? VEL_TYPE_STANDARD_EVENT : VEL_TYPE_STANDARD_DISPLAY;
    // An even type code is read as an event and an odd one as a display, so each extended type
    // maps to its standard counterpart.
    EXPECT_EQ(connectType, test::connectOfHandle(handle).result);
    EXPECT_EQ(connectType, test::connectOfPath(path).result);
    int32_t groups = 0, places = 0;
    ASSERT_EQ(VEL_STATUS_OK, DllVelgetGroupNumFile(handle, &groups, &places));
    // Standard files report the 4 groups in their header, and the extended sample reports 23.
    EXPECT_EQ(c.external < 0 ? 4 : 23, groups);
    // Event files read by channel, display files by column: column 1 of a
    // display file is the first channel's maximum, of an event file the
    // second channel (a math channel in the standard sample).
    int32_t values[2] = {kMarker, kMarker};
    int32_t count = 0;
    // Asks for one value from column 1 at record 0, written into a buffer preset to the marker.
    ASSERT_EQ(VEL_STATUS_OK, DllVelgetDataFile(handle, 1, 0, 1, nullptr, nullptr, values, &count));
    EXPECT_EQ(1, count);
    if (c.type == VEL_TYPE_STANDARD_EVENT) {
      // A standard event value fills all four bytes of the int32_t.
      EXPECT_EQ(test::sampleValue(0, 1), values[0]);
    } else {
      int16_t value = 0;
      // Here only a two-byte sample is written. memcpy reads the first two bytes without aliasing
      // the int32_t, and the high 16 bits must still match the marker.
      std::memcpy(&value, values, sizeof value);
      EXPECT_EQ(static_cast<int16_t>(test::sampleValue(0, 1)), value);
      EXPECT_EQ(kMarker >> 16, values[0] >> 16);  // two bytes only
    }
    EXPECT_EQ(VEL_STATUS_OK, DllVelcloseReadFile(handle));
  }
}

TEST_F(VelFront, ConnectionValuesOfAFile) {
  const test::Connect standard = test::connectOfPath(write(test::standardDisplay()));
  EXPECT_EQ(VEL_TYPE_STANDARD_DISPLAY, standard.result);
  // Values from the standard sample's header: the first record lies 6 s before the trigger and the
  // last 12 s after it.
  EXPECT_EQ("SN-0042", standard.serial);
  EXPECT_EQ(8, standard.wrapCount);
  EXPECT_EQ(test::kTriggerSeconds - 6, standard.firstSeconds);
  EXPECT_EQ(test::kTriggerSeconds + 12, standard.lastSeconds);
  EXPECT_EQ(1, standard.timeChange);
  EXPECT_EQ(3, standard.startCondition);
  EXPECT_EQ(-2, standard.divideCondition);

  const std::string extendedPath = write(test::extendedFile(VelFileKind::Display));
  uint32_t handle = 0;
  ASSERT_EQ(VEL_STATUS_OK, DllVelopenReadFile(extendedPath.c_str(), &handle));
  const test::Connect byHandle = test::connectOfHandle(handle);
  // An extended display file also reports the standard display code to the connection query.
  EXPECT_EQ(VEL_TYPE_STANDARD_DISPLAY, byHandle.result);
  EXPECT_EQ("EXT-SERIAL", byHandle.serial);
  EXPECT_EQ(0, byHandle.wrapCount);
  EXPECT_EQ(test::kTriggerSeconds, byHandle.firstSeconds);
  EXPECT_EQ(test::kTriggerEighths, byHandle.firstEighths);
  EXPECT_EQ(test::kTriggerSeconds + 3, byHandle.lastSeconds);  // 5 x 4 eighths later
  EXPECT_EQ(0, byHandle.lastEighths);
  DllVelcloseReadFile(handle);
}

TEST_F(VelFront, WhenNeitherLibraryTakesAFile) {
  auto noChannels = testsupport::buildVelFile(test::standardDisplay()).bytes;
  // Bytes 84-85 hold the channel count. Zeroing them makes the standard library refuse the file,
  // and the front then tries the extended library.
  noChannels[84] = noChannels[85] = 0;
  const auto standard = testsupport::buildVelFile(test::standardDisplay()).bytes;
  auto badModel = testsupport::buildVelFile(test::extendedFile(VelFileKind::Event)).bytes;
  // Byte 5 is the model. This model is refused by the extended library, and the front passes that
  // unsupported status on.
  badModel[5] = 0x02;
  const struct {
    const char* label;
    testsupport::Image image;
    int16_t expected;
  } cases[] = {
      // The standard library's -7 gives way to the extended library's 1.
      {"standard file without channels", noChannels, VEL_STATUS_NOT_THIS_FORMAT},
      {"standard file of 300 bytes", testsupport::truncatedAt(standard, 300), VEL_STATUS_NOT_THIS_FORMAT},
      {"file of 100 bytes", testsupport::truncatedAt(standard, 100), VEL_STATUS_SHORT_HEADER},
      {"extended file of an unknown model", badModel, VEL_STATUS_UNSUPPORTED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each file is named after its label, so no two cases share a path.
    const auto path = dir_ / (std::string(c.label) + ".vds");
    testsupport::writeImage(path, c.image);
    EXPECT_EQ(c.expected, DllVelgetTypeFile(path.c_str()));
    // Preset to 99 to show that a refused open leaves the handle as it was.
    uint32_t handle = 99;
    // Every one of these files fails to open with not-this-format, whatever status the type test
    // gave.
    EXPECT_EQ(VEL_STATUS_NOT_THIS_FORMAT, DllVelopenReadFile(path.c_str(), &handle));
    EXPECT_EQ(99u, handle);
    EXPECT_EQ(VEL_STATUS_NOT_THIS_FORMAT, test::connectOfPath(path.string()).result);
  }
  const std::string missing = (dir_ / "missing.vds").string();
  // A missing path and a null path are both cannot-open to the type test, yet the connection query
  // reports not-this-format for a missing file.
  EXPECT_EQ(VEL_STATUS_CANNOT_OPEN, DllVelgetTypeFile(missing.c_str()));
  EXPECT_EQ(VEL_STATUS_CANNOT_OPEN, DllVelgetTypeFile(nullptr));
  EXPECT_EQ(VEL_STATUS_NOT_THIS_FORMAT, test::connectOfPath(missing).result);
}

TEST_F(VelFront, AFailedConnectionQueryWritesNothing) {
  // The type test fails first: the outputs stay as they were.
  char serial[VEL_SERIAL_SIZE] = "untouched";
  // The nine int32_t outputs that follow the serial, all preset to the marker.
  int32_t outputs[9];
  std::fill(std::begin(outputs), std::end(outputs), kMarker);
  EXPECT_EQ(
      VEL_STATUS_NOT_THIS_FORMAT,
      DllVelgetFileConnectInfo((dir_ / "missing.vds").c_str(), serial, &outputs[0], &outputs[1], &outputs[2],
                               &outputs[3], &outputs[4], &outputs[5], &outputs[6], &outputs[7], &outputs[8]));
  EXPECT_STREQ("untouched", serial);
  for (int32_t o : outputs) EXPECT_EQ(kMarker, o);
}

// kTriggerSeconds + 61 splits into 12:01:01, so the trigger time itself falls at 12:00:00 on
// 2024-03-01, local time.
TEST_F(VelFront, ToDateTimeSplitsLocalTime) {
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  DllVeltoDateTime(test::kTriggerSeconds + 61, &year, &month, &day, &hour, &minute, &second);
  EXPECT_EQ(2024, year);
  EXPECT_EQ(3, month);
  EXPECT_EQ(1, day);
  EXPECT_EQ(12, hour);
  EXPECT_EQ(1, minute);
  EXPECT_EQ(1, second);
  // A negative time gives zeros, and the outputs passed as null are skipped.
  DllVeltoDateTime(-1, &year, nullptr, nullptr, nullptr, nullptr, &second);
  EXPECT_EQ(0, year);
  EXPECT_EQ(0, second);
  // With every output null, the call only has to return.
  DllVeltoDateTime(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace
}  // namespace qm::readers::vel
