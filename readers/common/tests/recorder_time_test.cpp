// Recorder time stamps to seconds and back, per library profile, under fixed
// time-zone rules.
#include "readers/common/recorder_time.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "readers/common/to_date_time.h"
#include "testsupport/byte_writer.h"
#include "testsupport/scoped_env.h"

namespace qm::readers {
namespace {

using testsupport::ScopedEnv;

using Stamp = std::uint8_t[8];

// Copies exactly eight bytes, so the vector must hold at least eight.
void fill(Stamp& stamp, const std::vector<std::uint8_t>& bytes) { std::memcpy(stamp, bytes.data(), 8); }

// Converts a copy of the bytes, so each call starts from the same stamp.
std::int32_t convert(const std::vector<std::uint8_t>& bytes, const ReaderProfile& profile) {
  Stamp stamp;
  fill(stamp, bytes);
  return recorderTimeToTime(stamp, profile);
}

// Byte order of a calendar stamp as these tests use it: year byte, month, day, hour, minute,
// second, fraction, daylight byte.
std::vector<std::uint8_t> stamp(int yearByte, int month, int day, int hour, int minute, int second,
                                int fraction = 0, int daylight = 0) {
  return {static_cast<std::uint8_t>(yearByte), static_cast<std::uint8_t>(month),
          static_cast<std::uint8_t>(day),      static_cast<std::uint8_t>(hour),
          static_cast<std::uint8_t>(minute),   static_cast<std::uint8_t>(second),
          static_cast<std::uint8_t>(fraction), static_cast<std::uint8_t>(daylight)};
}

// The profiles that read calendar stamps through recorderTimeToTime. Sorrel's calendar form is
// tested separately through calendarToSecondsMs.
const ReaderProfile* const kCalendarProfiles[] = {&kTealProfile, &kLumoProfile, &kVelExtProfile,
                                                  &kVelStdProfile};

// Under UTC the expected values are plain epoch seconds. Year bytes 80–99 fall in the 1900s and
// 0–37 in the 2000s, while 38–79 give 0. Byte 0xFB is read as -5, giving 1995.
TEST(RecorderTime, TwoDigitYearPivots) {
  ScopedEnv zone("TZ", testsupport::kZoneUtc);
  struct Case {
    int yearByte;
    std::int32_t expected;
  } cases[] = {
      {99, 915148800},     // 1999-01-01
      {80, 315532800},     // 1980-01-01
      {0, 946684800},      // 2000-01-01
      {37, 2114380800},    // 2037-01-01
      {50, 0},             // years 38..79 land on 1970
      {79, 0},
      {38, 0},
      {0xFB, 788918400},   // -5: 1995-01-01
  };
  for (const auto* profile : kCalendarProfiles) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(profile->library) + " year byte " + std::to_string(c.yearByte));
      // Each stamp is January 1st at midnight, so only the year byte varies.
      EXPECT_EQ(c.expected, convert(stamp(c.yearByte, 1, 1, 0, 0, 0), *profile));
    }
  }
}

// A seconds byte of 0xFF is "no time" for every profile, and the conversion also writes 0xFF into
// the stamp's fraction byte. A seconds byte of 0x80 is treated the same way only by profiles whose
// marker is SecondsFrom0x80. The others convert it and keep fraction 3.
TEST(RecorderTime, InvalidMarkerDiffersByLibrary) {
  ScopedEnv zone("TZ", testsupport::kZoneUtc);
  for (const auto* profile : kCalendarProfiles) {
    SCOPED_TRACE(profile->library);
    Stamp s;
    fill(s, stamp(20, 6, 1, 12, 0, 0xFF, 3));
    EXPECT_EQ(kNoTime, recorderTimeToTime(s, *profile));
    // recorderTimeToTime changes the stamp it is given, not just its result.
    EXPECT_EQ(0xFF, s[kCalFraction]);

    fill(s, stamp(20, 6, 1, 12, 0, 0x80, 3));
    const bool velMarksIt = profile->invalidTime == InvalidTimeMarker::SecondsFrom0x80;
    EXPECT_EQ(velMarksIt, recorderTimeToTime(s, *profile) == kNoTime);
    EXPECT_EQ(velMarksIt ? 0xFF : 3, s[kCalFraction]);
  }
}

// Teal and Lumo convert the stamp as standard time and take off an hour when the daylight byte is
// set. For 2020-07-01 12:00 in Central Europe that gives 10:00 UTC. The Vel profiles let the zone
// rules decide, so byte values 1 and 0x80 give the same summer result.
TEST(RecorderTime, DaylightSavingByte) {
  ScopedEnv zone("TZ", testsupport::kZoneCentralEurope);
  constexpr std::int32_t kSummerNoonCest = 1593597600;  // 2020-07-01 12:00 CEST = 10:00 UTC
  constexpr std::int32_t kWinterNoonCet = 1577876400;   // 2020-01-01 12:00 CET = 11:00 UTC
  for (const auto* profile : {&kTealProfile, &kLumoProfile}) {
    SCOPED_TRACE(profile->library);
    // Converted as standard time, an hour off when the byte is set.
    EXPECT_EQ(convert(stamp(20, 7, 1, 12, 0, 0, 0, 0), *profile) - 3600,
              convert(stamp(20, 7, 1, 12, 0, 0, 0, 1), *profile));
    EXPECT_EQ(kSummerNoonCest, convert(stamp(20, 7, 1, 12, 0, 0, 0, 1), *profile));
    EXPECT_EQ(kWinterNoonCet, convert(stamp(20, 1, 1, 12, 0, 0, 0, 0), *profile));
  }
  for (const auto* profile : {&kVelExtProfile, &kVelStdProfile}) {
    SCOPED_TRACE(profile->library);
    EXPECT_EQ(kSummerNoonCest, convert(stamp(20, 7, 1, 12, 0, 0, 0, 1), *profile));
    EXPECT_EQ(kSummerNoonCest, convert(stamp(20, 7, 1, 12, 0, 0, 0, 0x80), *profile));  // zone decides
    EXPECT_EQ(kWinterNoonCet, convert(stamp(20, 1, 1, 12, 0, 0, 0, 0), *profile));
  }
}

TEST(RecorderTime, ResultsOutsideThe32BitRangeAreNoTime) {
  // The result must fit a non-negative 32-bit time. Otherwise the conversion returns kNoTime.
  ScopedEnv zone("TZ", testsupport::kZoneCentralEurope);
  // 1970-01-01 00:00 in Central Europe is an hour before the epoch.
  for (const auto* profile : kCalendarProfiles) {
    SCOPED_TRACE(profile->library);
    // Midnight on 1970-01-01 in Central Europe is -3600 s, so the result is kNoTime. Two in the
    // morning is 3600 s.
    EXPECT_EQ(kNoTime, convert(stamp(50, 1, 1, 0, 0, 0), *profile));
    EXPECT_EQ(3600, convert(stamp(50, 1, 1, 2, 0, 0), *profile));
  }
  // Month 13 of 2037 normalises to January 2038, past 2038-01-19 03:14:07 UTC.
  EXPECT_EQ(kNoTime, convert(stamp(37, 13, 25, 0, 0, 0), kTealProfile));
  EXPECT_EQ(kNoTime, convert(stamp(37, 13, 25, 0, 0, 0), kVelStdProfile));
}

// calendarToSecondsMs rewrites the stamp in place: bytes 0–3 become epoch seconds and bytes 4–7
// milliseconds. A fraction of 100 counts five-millisecond units, giving 500 ms. Daylight byte 1
// maps 12:00 to 10:00 UTC.
TEST(RecorderTime, SorrelCalendarFormCountsFiveMillisecondFractions) {
  ScopedEnv zone("TZ", testsupport::kZoneCentralEurope);
  Stamp s;
  fill(s, stamp(20, 7, 1, 12, 0, 0, 100, 1));
  calendarToSecondsMs(s);
  std::int32_t seconds, ms;
  std::memcpy(&seconds, s, 4);
  std::memcpy(&ms, s + 4, 4);
  EXPECT_EQ(1593597600, seconds);
  EXPECT_EQ(500, ms);

  // The Sorrel form has no invalid marker: seconds byte 0xFF is -1 s, normalised.
  fill(s, stamp(20, 7, 1, 12, 0, 0xFF));
  // With the daylight byte at 0, 12:00 is standard time (11:00 UTC, 1593601200). The seconds byte
  // 0xFF is read as -1, which takes one second off.
  calendarToSecondsMs(s);
  std::memcpy(&seconds, s, 4);
  EXPECT_EQ(1593601200 - 1, seconds);
}

// Seconds-form pairs are a 16-bit unit followed by a signed 16-bit value. Unit 1 means seconds and
// is multiplied by 1000 (-2 becomes -2000). Unit 1000 is already milliseconds, and unit 7 passes
// the value through. All three conversion functions must agree.
TEST(RecorderTime, SecondsFormUnits) {
  struct Case {
    std::uint16_t unit;
    std::int16_t value;
    std::int32_t expected;
  } cases[] = {{1, 3, 3000}, {1000, 250, 250}, {1000, -250, -250}, {7, 12, 12}, {1, -2, -2000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.unit) + "/" + std::to_string(c.value));
    std::uint8_t pair[4];
    std::memcpy(pair, &c.unit, 2);
    std::memcpy(pair + 2, &c.value, 2);
    EXPECT_EQ(c.expected, unitValueToMs(pair));

    Stamp s;
    const std::uint32_t seconds = 1000000;
    // The seconds half of the stamp is set so secondsFormToSecondsMs rewrites only bytes 4–7.
    std::memcpy(s, &seconds, 4);
    std::memcpy(s + 4, pair, 4);
    secondsFormToSecondsMs(s);
    std::int32_t ms;
    std::memcpy(&ms, s + 4, 4);
    EXPECT_EQ(c.expected, ms);

    unitValueToMsInPlace(pair);
    std::memcpy(&ms, pair, 4);
    EXPECT_EQ(c.expected, ms);
  }
}

TEST(RecorderTime, WritePathRoundTrips) {
  ScopedEnv zone("TZ", testsupport::kZoneCentralEurope);
  // A summer time, a winter time and 2000-01-01 each survive seconds → calendar → seconds. 735 ms
  // is a multiple of five, so the five-millisecond fraction holds it exactly.
  for (std::int32_t seconds : {1593597600, 1577876400, 946684800}) {
    SCOPED_TRACE(seconds);
    Stamp s;
    const std::int32_t ms = 735;
    std::memcpy(s, &seconds, 4);
    std::memcpy(s + 4, &ms, 4);
    secondsMsToCalendar(s);
    calendarToSecondsMs(s);
    std::int32_t back, backMs;
    std::memcpy(&back, s, 4);
    std::memcpy(&backMs, s + 4, 4);
    EXPECT_EQ(seconds, back);
    EXPECT_EQ(735, backMs);
  }

  Stamp s;
  // 70000 ms does not fit 16 bits. The seconds form stores unit 1000 with only the low 16 bits of
  // the value.
  const std::int32_t seconds = 1593597600, ms = 70000;  // more than a 16-bit value holds
  std::memcpy(s, &seconds, 4);
  std::memcpy(s + 4, &ms, 4);
  secondsMsToSecondsForm(s);
  std::uint16_t unit;
  std::int16_t value;
  std::memcpy(&unit, s + 4, 2);
  std::memcpy(&value, s + 6, 2);
  EXPECT_EQ(1000, unit);
  EXPECT_EQ(static_cast<std::int16_t>(70000 & 0xFFFF), value);
}

// Writing a summer instant in Central Europe sets the daylight byte of the calendar stamp.
TEST(RecorderTime, CalendarWriteOfSummerTimeSetsDaylightByte) {
  ScopedEnv zone("TZ", testsupport::kZoneCentralEurope);
  Stamp s;
  const std::int32_t seconds = 1593597600, ms = 0;
  std::memcpy(s, &seconds, 4);
  std::memcpy(s + 4, &ms, 4);
  secondsMsToCalendar(s);
  EXPECT_EQ(testsupport::calendarStamp(2020, 7, 1, 12, 0, 0, 0, true), std::vector<std::uint8_t>(s, s + 8));
}

TEST(ToDateTime, SplitsIntoLocalParts) {
  ScopedEnv zone("TZ", testsupport::kZoneCentralEurope);
  std::int32_t y, mo, d, h, mi, s;
  toDateTime(1593597600, &y, &mo, &d, &h, &mi, &s);
  EXPECT_EQ((std::vector{2020, 7, 1, 12, 0, 0}), (std::vector{y, mo, d, h, mi, s}));
  // 0x7FFFFFFF is 03:14:07 UTC, which is 04:14:07 in Central European winter time.
  toDateTime(0x7FFFFFFF, &y, &mo, &d, &h, &mi, &s);
  EXPECT_EQ((std::vector{2038, 1, 19, 4, 14, 7}), (std::vector{y, mo, d, h, mi, s}));
}

// No TZ is set here, so the split of time 0 depends on the machine's zone. The test only checks
// that the year was written.
TEST(ToDateTime, NegativeTimeWritesZerosAndNullOutputsAreSkipped) {
  std::int32_t y = 9, mo = 9, d = 9, h = 9, mi = 9, s = 9;
  toDateTime(-1, &y, &mo, &d, &h, &mi, &s);
  EXPECT_EQ((std::vector{0, 0, 0, 0, 0, 0}), (std::vector{y, mo, d, h, mi, s}));
  toDateTime(-1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  y = 9;
  toDateTime(0, &y, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(9, y);
}

}  // namespace
}  // namespace qm::readers
