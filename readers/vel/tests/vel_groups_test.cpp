// Display groups of both layouts, their places and the values of their
// marks, read through the front library.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "readers/vel/front/include/DllVelFileAccess32.h"
#include "readers/vel/tests/vel_front_calls.h"
#include "readers/vel/tests/vel_sample_files.h"
#include "testsupport/temp_dir.h"

namespace qm::readers::vel {
namespace {

using testsupport::VelFileDescription;
using testsupport::VelFileKind;

// Preset for the place queries' outputs. The tests check that it survives when a place has no
// channel.
constexpr int32_t kMarker = 0x5A5A5A5A;

class VelGroups : public testing::Test {
 protected:
  // Writes the recording to g<n>.vds, where n is the number of handles opened so far, and opens
  // it. A failed open is reported, but the handle is still returned and stored.
  uint32_t open(const VelFileDescription& recording) {
    uint32_t handle = 0;
    const std::string path = test::writeFile(dir_ / ("g" + std::to_string(handles_.size()) + ".vds"), recording);
    EXPECT_EQ(VEL_STATUS_OK, DllVelopenReadFile(path.c_str(), &handle));
    handles_.push_back(handle);
    return handle;
  }
  // Closes every handle opened in the test, so a failed assertion does not leave files open.
  void TearDown() override {
    for (uint32_t h : handles_) DllVelcloseReadFile(h);
  }

  testsupport::TempDir dir_;
  std::vector<uint32_t> handles_;
};

TEST_F(VelGroups, StandardGroupsLiveInTheHeader) {
  const uint32_t h = open(test::standardDisplay());
  int32_t groups = 0, places = 0;
  ASSERT_EQ(VEL_STATUS_OK, DllVelgetGroupNumFile(h, &groups, &places));
  // Standard files have 4 groups of 10 places each.
  EXPECT_EQ(4, groups);
  EXPECT_EQ(10, places);
  const struct {
    int32_t group;
    const char* name;
    int32_t count;
  } cases[] = {
      {0, "Boiler", 4},  // channel 59 is not in the table but its place is not empty
      {1, "Second", 1}, {3, "", 0}, {4, "Group05", 0}, {-1, "Group00", 0},
  };
  // Group 3 exists but has an empty name. Groups 4 and -1 fall outside the four and get a default
  // name, Group plus the index plus one (Group05, Group00), and no places.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.group);
    const test::Group g = test::group(h, c.group);
    EXPECT_EQ(VEL_STATUS_OK, g.status);
    EXPECT_EQ(c.name, g.name);
    EXPECT_EQ(c.count, g.count);
  }
}

TEST_F(VelGroups, StandardGroupPlaces) {
  const uint32_t h = open(test::standardDisplay());
  // Place 0 of group 0 is linear. Its mark 1 is inside the zone and its mark 2 is past it.
  const test::GroupPlace t = test::groupPlace(h, 0, 0);
  ASSERT_EQ(VEL_STATUS_OK, t.status);
  EXPECT_EQ(0, t.channel);
  EXPECT_EQ(1, t.one);
  EXPECT_DOUBLE_EQ(-10.0, t.scaleLow);
  EXPECT_DOUBLE_EQ(100.0, t.scaleHigh);
  EXPECT_EQ(0, t.zoneLow);
  EXPECT_EQ(100, t.zoneHigh);
  EXPECT_EQ(1, t.mark1Shown);
  EXPECT_DOUBLE_EQ(45.0, t.mark1Value);  // (50 x 1100 / 100 - 100) x 0.1
  EXPECT_EQ(0, t.mark2Shown);            // position 120 lies beyond the zone
  // A mark that is not shown reports a value of 0.
  EXPECT_EQ(0.0, t.mark2Value);
  EXPECT_EQ(0x00FF0000, t.colour);
  EXPECT_EQ(1, t.displayFlag);
  EXPECT_EQ(0, t.logScale);

  // Place 1 holds the second channel, and its display flag is off.
  const test::GroupPlace f = test::groupPlace(h, 0, 1);
  EXPECT_EQ(1, f.channel);
  EXPECT_DOUBLE_EQ(250.0, f.mark1Value);
  EXPECT_EQ(0, f.displayFlag);

  // A logarithmic channel: its ends and marks as powers of ten.
  const test::GroupPlace p = test::groupPlace(h, 0, 2);
  // A halfway mark between exponents -2 and 3 is -2 + 50/100 x 5 = 0.5, giving 10^0.5.
  EXPECT_EQ(2, p.channel);
  EXPECT_DOUBLE_EQ(0.01, p.scaleLow);
  EXPECT_DOUBLE_EQ(1000.0, p.scaleHigh);
  EXPECT_EQ(1, p.logScale);
  EXPECT_DOUBLE_EQ(std::pow(10.0, 0.5), p.mark1Value);

  const struct {
    const char* label;
    int32_t group;
    int32_t place;
  } none[] = {{"channel not in the table", 0, 3}, {"empty place", 0, 4}, {"place 10", 0, 10},
              {"negative place", 0, -1},          {"group 4", 4, 0},     {"negative group", -1, 0}};
  // Each position without a channel still returns OK, but reports channel -1 and writes no other
  // output.
  for (const auto& c : none) {
    SCOPED_TRACE(c.label);
    const test::GroupPlace g = test::groupPlace(h, c.group, c.place);
    EXPECT_EQ(VEL_STATUS_OK, g.status);
    EXPECT_EQ(-1, g.channel);
    EXPECT_EQ(kMarker, g.one);  // nothing else is written
    EXPECT_EQ(kMarker, g.mark1Shown);
    // scaleLow is a double, so this compares it with kMarker converted to double.
    EXPECT_EQ(kMarker, g.scaleLow);
  }
}

TEST_F(VelGroups, MarkValues) {
  struct Case {
    const char* label;
    std::int16_t zoneLow, zoneHigh;
    std::int32_t scaleLow, scaleHigh;
    std::uint8_t decimals;
    bool logarithmic;
    std::int16_t position;
    bool flag;
    int32_t shown;
    double value;
  };
  // The value is ((position - zoneLow) x (scaleHigh - scaleLow) / zone width + scaleLow) /
  // 10^decimals, using integer division. On the falling scale, 1 x -10 / 3 truncates to -3, and
  // adding 10 gives 7. In the 64-bit case, 65535 x 4294967295 / 65535 - 2147483648 gives
  // 2147483647. The product overflows 32 bits.
  const Case cases[] = {
      {"linear", 0, 100, -100, 1000, 1, false, 50, true, 1, 45.0},
      {"integer division truncates", 0, 3, 0, 10, 0, false, 1, true, 1, 3.0},
      {"towards zero on a falling scale", 0, 3, 10, 0, 0, false, 1, true, 1, 7.0},
      {"products in 64 bits", -32768, 32767, INT_MIN, INT_MAX, 0, false, 32767, true, 1, 2147483647.0},
      {"at the low zone end", 10, 20, 5, 25, 0, false, 10, true, 1, 5.0},
      {"at the high zone end", 10, 20, 5, 25, 2, false, 20, true, 1, 0.25},
      {"beyond the zone", 10, 20, 5, 25, 0, false, 21, true, 0, 0.0},
      {"before the zone", 10, 20, 5, 25, 0, false, 9, true, 0, 0.0},
      {"zone with equal ends", 5, 5, 0, 100, 0, false, 5, true, 0, 0.0},
      {"logarithmic zone with equal ends", 5, 5, 0, 0, 0, true, 5, true, 0, 0.0},
      {"flag off", 0, 100, 0, 100, 0, false, 50, false, 0, 0.0},
      {"logarithmic", 0, 100, 0, 0, 0, true, 50, true, 1, std::pow(10.0, 0.5)},
      {"logarithmic low end", 0, 100, 0, 0, 0, true, 0, true, 1, 0.01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto recording = test::standardDisplay();
    auto& channel = recording.channels[0];
    channel.zoneLow = c.zoneLow;
    channel.zoneHigh = c.zoneHigh;
    channel.scaleLow = c.scaleLow;
    channel.scaleHigh = c.scaleHigh;
    channel.decimals = c.decimals;
    // Scale type 3 selects logarithmic, with logLow and logHigh as the exponent ends. The linear
    // cases' expected values do not depend on them.
    channel.scaleType = c.logarithmic ? 3 : 0;
    channel.logLow = -2;
    channel.logHigh = 3;
    // Both marks get the same flag and position, so both outputs must agree.
    recording.groups[0].marksShown = {c.flag, c.flag};
    recording.groups[0].markPositions = {c.position, c.position};
    const test::GroupPlace p = test::groupPlace(open(recording), 0, 0);
    // Asserted, because the checks below read channel 0's marks.
    ASSERT_EQ(0, p.channel);
    EXPECT_EQ(c.shown, p.mark1Shown);
    EXPECT_EQ(c.shown, p.mark2Shown);
    EXPECT_DOUBLE_EQ(c.value, p.mark1Value);
    EXPECT_DOUBLE_EQ(c.value, p.mark2Value);
  }
}

TEST_F(VelGroups, ExtendedGroupsComeFromTheirRecords) {
  const uint32_t h = open(test::extendedFile(VelFileKind::Display));
  int32_t groups = 0, places = 0;
  ASSERT_EQ(VEL_STATUS_OK, DllVelgetGroupNumFile(h, &groups, &places));
  // The extended sample reports 23 groups of 10 places.
  EXPECT_EQ(23, groups);
  EXPECT_EQ(10, places);
  const struct {
    int32_t group;
    const char* name;
    int32_t count;
  } cases[] = {
      {0, "Line A", 5},                       // places of channels outside the map are not empty
      {1, "Group02", 0},                      // not in use
      {2, "Line C", 1},   {3, "Group04", 0},  // beyond the stored records
      {22, "Group23", 0}, {23, "Group24", 0},
  };
  // Groups with no group record in use still return their default name and a count of 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.group);
    const test::Group g = test::group(h, c.group);
    EXPECT_EQ(c.name, g.name);
    EXPECT_EQ(c.count, g.count);
  }

  // channel is reported as the channel's index in the file's map, not as its number: group 0's
  // first place holds channel 150, which is index 0.
  const test::GroupPlace external = test::groupPlace(h, 0, 0);
  EXPECT_EQ(0, external.channel);  // channel 150
  EXPECT_EQ(1, external.mark1Shown);
  EXPECT_DOUBLE_EQ(25.0, external.mark1Value);
  EXPECT_EQ(0, external.mark2Shown);
  EXPECT_EQ(2, test::groupPlace(h, 0, 2).channel);  // channel 269
  EXPECT_EQ(2, test::groupPlace(h, 2, 0).channel);
  // Group 0's places 3 to 5, the unused group 1, group 3 past the stored records and group 23 past
  // the 23 reported all give -1 and write nothing.
  for (const auto& [group, place] : {std::pair{0, 3}, {0, 4}, {0, 5}, {1, 0}, {3, 0}, {23, 0}}) {
    SCOPED_TRACE(testing::Message() << group << "/" << place);
    const test::GroupPlace g = test::groupPlace(h, group, place);
    EXPECT_EQ(-1, g.channel);
    EXPECT_EQ(kMarker, g.one);
  }
}

TEST_F(VelGroups, AnExtendedFileWithoutAGroupEntry) {
  auto recording = test::extendedFile(VelFileKind::Event);
  // With no group records at all, each of the 23 groups falls back to its default name and no
  // places.
  recording.groups.clear();
  const uint32_t h = open(recording);
  for (int32_t group = 0; group < 23; ++group) {
    const test::Group g = test::group(h, group);
    EXPECT_EQ(VEL_STATUS_OK, g.status);
    // The number is padded to two digits: group 0 is Group01 and group 9 is Group10.
    EXPECT_EQ("Group" + std::string(group < 9 ? "0" : "") + std::to_string(group + 1), g.name);
    EXPECT_EQ(0, g.count);
    EXPECT_EQ(-1, test::groupPlace(h, group, 0).channel);
  }
}

}  // namespace
}  // namespace qm::readers::vel
