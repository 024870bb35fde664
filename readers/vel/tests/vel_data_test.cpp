// Values, alarm bits and times of the records in the ring, read through the
// front library.
#include <gtest/gtest.h>

#include <vector>

#include "readers/vel/front/include/DllVelFileAccess32.h"
#include "readers/vel/tests/vel_front_calls.h"
#include "readers/vel/tests/vel_sample_files.h"
#include "testsupport/damage.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_dir.h"

namespace qm::readers::vel {
namespace {

using testsupport::calendarStamp;
using testsupport::VelFileDescription;
using testsupport::VelFileKind;

// Buffers are prefilled with these markers so a write past the reported count shows up. The short
// marker equals the 32-bit marker cast to int16_t, which is why read<int16_t> leaves exactly this
// value behind.
constexpr int32_t kMarker = 0x5A5A5A5A;
constexpr int16_t kShortMarker = 0x5A5A;

// Each image is written to its own temporary file and opened; TearDown closes every handle opened
// during the test.
class VelData : public testing::Test {
 protected:
  uint32_t open(const VelFileDescription& recording) {
    return openImage(testsupport::buildVelFile(recording).bytes);
  }
  uint32_t openImage(const testsupport::Image& image) {
    // Naming files by the number of handles so far (d0.vds, d1.vds, …) keeps a second open in the
    // same test from overwriting the first file.
    const auto path = dir_ / ("d" + std::to_string(handles_.size()) + ".vds");
    testsupport::writeImage(path, image);
    uint32_t handle = 0;
    // EXPECT rather than ASSERT, so the handle is still recorded and later closed even when the
    // open fails.
    EXPECT_EQ(VEL_STATUS_OK, DllVelopenReadFile(path.c_str(), &handle));
    handles_.push_back(handle);
    return handle;
  }
  void TearDown() override {
    for (uint32_t h : handles_) DllVelcloseReadFile(h);
  }

  testsupport::TempDir dir_;
  std::vector<uint32_t> handles_;
};

template <typename T>
struct ValueRun {
  int32_t status = 0;
  int32_t count = 0;
  int32_t firstSeconds = 0;
  int32_t firstEighths = 0;
  std::vector<T> values;
};

// Reads with a buffer of `room` values, all set to a marker beforehand.
template <typename T>
ValueRun<T> read(uint32_t handle, int32_t column, int32_t start, int32_t count, std::size_t room,
                 decltype(&DllVelgetDataFile) function = DllVelgetDataFile) {
  ValueRun<T> run;
  run.values.assign(room, static_cast<T>(kMarker));
  // The count starts as the marker too, so a call that never writes it is caught.
  run.count = kMarker;
  run.status =
      function(handle, column, start, count, &run.firstSeconds, &run.firstEighths, run.values.data(), &run.count);
  return run;
}

TEST_F(VelData, TheRingIsReadOldestFirst) {
  // The oldest of the 10 records lies in slot 4: slots 4..9, then 0..3.
  const uint32_t h = open(test::standardDisplay());
  for (int32_t column : {0, 1}) {
    SCOPED_TRACE(column);
    const ValueRun<int16_t> run = read<int16_t>(h, column, 0, 10, 10);
    ASSERT_EQ(VEL_STATUS_OK, run.status);
    ASSERT_EQ(10, run.count);
    for (std::uint32_t k = 0; k < 10; ++k) {
      EXPECT_EQ(static_cast<int16_t>(test::sampleValue(k, static_cast<std::size_t>(column))), run.values[k]) << k;
    }
    // With records 2 s apart and the trigger on record 3, the first record lies 3 × 2 = 6 s before
    // the trigger.
    EXPECT_EQ(test::kTriggerSeconds - 6, run.firstSeconds);
    EXPECT_EQ(test::kTriggerEighths, run.firstEighths);
  }
}

TEST_F(VelData, DisplayMinimumAndMaximumOfAMathChannelAreFourBytesEach) {
  const uint32_t h = open(test::standardDisplay());
  // Channel 1 is a math channel: columns 2 and 3, 32-bit values, whichever name is called.
  for (auto function : {DllVelgetDataFile, DllVelgetMeasDataFile, DllVelgetMathDataFile}) {
    for (int32_t column : {2, 3}) {
      const ValueRun<int32_t> run = read<int32_t>(h, column, 2, 5, 5, function);
      ASSERT_EQ(VEL_STATUS_OK, run.status);
      ASSERT_EQ(5, run.count);
      for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(test::sampleValue(2 + i, column), run.values[i]);
    }
  }
  // Channel 2 after it is 16-bit again, even through the math name.
  const ValueRun<int16_t> pressure = read<int16_t>(h, 5, 0, 1, 2, DllVelgetMathDataFile);
  EXPECT_EQ(static_cast<int16_t>(test::sampleValue(0, 5)), pressure.values[0]);
  EXPECT_EQ(kShortMarker, pressure.values[1]);
}

TEST_F(VelData, ExtendedFilesAtScatteredValueOffsets) {
  for (auto kind : {VelFileKind::Event, VelFileKind::Display}) {
    const uint32_t h = open(test::extendedFile(kind));
    const int32_t perChannel = kind == VelFileKind::Display ? 2 : 1;
    for (int32_t channel = 0; channel < 5; ++channel) {
      // An event file has one column per channel, a display file two with the maximum second:
      // channel 2 gives column 2 in an event file and 2 × 2 + 1 = 5 in a display file.
      const int32_t column = channel * perChannel + perChannel - 1;  // the maximum of a display file
      SCOPED_TRACE(testing::Message() << static_cast<int>(kind) << " column " << column);
      const auto c = static_cast<std::size_t>(column);
      if (channel == 2) {  // channel 269, math
        const ValueRun<int32_t> run = read<int32_t>(h, column, 0, 6, 6);
        ASSERT_EQ(6, run.count);
        for (std::uint32_t k = 0; k < 6; ++k) EXPECT_EQ(test::sampleValue(k, c), run.values[k]);
      } else {
        const ValueRun<int16_t> run = read<int16_t>(h, column, 0, 6, 6);
        ASSERT_EQ(6, run.count);
        for (std::uint32_t k = 0; k < 6; ++k)
          EXPECT_EQ(static_cast<int16_t>(test::sampleValue(k, c)), run.values[k]);
      }
    }
  }
}

// Every case below returns OK; out-of-range inputs only shorten the count, unlike
// DllVelgetTimesFile, which refuses a start at the records kept.
TEST_F(VelData, RunsStopAtTheNewestRecord) {
  const uint32_t h = open(test::standardDisplay());
  const struct {
    const char* label;
    int32_t column, start, count;
    int32_t expected;
  } cases[] = {
      {"whole ring", 0, 0, 10, 10},
      {"clamped", 0, 7, 10, 3},
      {"last record", 0, 9, 3, 1},
      {"start at the records kept", 0, 10, 1, 0},
      {"negative start", 0, -1, 5, 0},
      {"count 0", 0, 0, 0, 0},
      {"negative count", 0, 0, -4, 0},
      {"negative column", -1, 0, 5, 0},
      {"column beyond the channels", 6, 0, 5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Room for 12 values exceeds any run, so the marker check below covers slots past every count.
    const ValueRun<int16_t> run = read<int16_t>(h, c.column, c.start, c.count, 12);
    EXPECT_EQ(VEL_STATUS_OK, run.status);
    EXPECT_EQ(c.expected, run.count);
    for (int32_t i = 0; i < 12; ++i) {
      if (i < c.expected) {
        EXPECT_EQ(static_cast<int16_t>(test::sampleValue(static_cast<std::uint32_t>(c.start + i), 0)),
                  run.values[i]);
      } else {
        EXPECT_EQ(kShortMarker, run.values[i]) << "written past the count at " << i;
      }
    }
    // firstSeconds is expected to be record 0's time in every case, including clamped, empty and
    // rejected runs, not the time of the first record returned.
    EXPECT_EQ(test::kTriggerSeconds - 6, run.firstSeconds);
  }
}

TEST_F(VelData, ARingCutByTheEndOfTheFile) {
  const auto built = testsupport::buildVelFile(test::standardDisplay());
  // Records 0..2 lie in slots 4..6; slot 7 (record 3) is cut half-way.
  const uint32_t h = openImage(testsupport::truncatedAt(built.bytes, built.dataAt + 7 * built.recordSize + 5));
  const ValueRun<int16_t> cut = read<int16_t>(h, 1, 0, 10, 10);
  // A cut run still reports the records before the cut: 3 values and a read-error status.
  EXPECT_EQ(VEL_STATUS_READ_ERROR, cut.status);
  ASSERT_EQ(3, cut.count);
  for (std::uint32_t k = 0; k < 3; ++k) EXPECT_EQ(static_cast<int16_t>(test::sampleValue(k, 1)), cut.values[k]);
  EXPECT_EQ(kShortMarker, cut.values[3]);
  // Records 6..9 lie in slots 0..3, before the cut.
  const ValueRun<int16_t> whole = read<int16_t>(h, 1, 6, 4, 4);
  EXPECT_EQ(VEL_STATUS_OK, whole.status);
  EXPECT_EQ(4, whole.count);
  EXPECT_EQ(static_cast<int16_t>(test::sampleValue(9, 1)), whole.values[3]);
}

TEST_F(VelData, AlarmBits) {
  const uint32_t h = open(test::standardDisplay());
  const auto bits = [&](int32_t channel, int32_t start, int32_t count) {
    // The 0xEE fill marks unwritten bytes, and the result is cut to the count read, so a negative
    // count gives an empty vector.
    std::vector<uint8_t> out(12, 0xEE);
    int32_t read = kMarker;
    EXPECT_EQ(VEL_STATUS_OK, DllVelgetAlarmFile(h, channel, start, count, out.data(), &read));
    out.resize(static_cast<std::size_t>(std::max(read, 0)));
    return out;
  };
  // Channel 0, level 0: records 18-20 and 23-24 of 25, indices 2-4 and 7-8.
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 1, 1, 1, 0, 0, 1, 1, 0}), bits(0, 0, 10));
  // Channel 30, level 2, on from before the first record and never off.
  EXPECT_EQ(std::vector<uint8_t>(10, 4), bits(1, 0, 10));
  EXPECT_EQ(std::vector<uint8_t>(10, 0), bits(2, 0, 10));
  // Asking for 100 records from index 4 is clamped to the 10 − 4 = 6 that remain.
  EXPECT_EQ((std::vector<uint8_t>{1, 0, 0, 1, 1, 0}), bits(0, 4, 100));
  for (const auto& [channel, start, count] :
       {std::tuple{3, 0, 5}, {-1, 0, 5}, {0, 10, 5}, {0, -1, 5}, {0, 0, 0}}) {
    EXPECT_TRUE(bits(channel, start, count).empty()) << channel << " " << start << " " << count;
  }
}

TEST_F(VelData, AlarmBitsOfOverlappingIntervalsInAnyOrder) {
  auto recording = test::standardDisplay();
  auto& a = recording.alarms;
  a = {a[0], a[0], a[0], a[0]};
  a[0].onRecord = 23;  // indices 7-9 (off 0: to the end)
  a[0].offRecord = 0;
  a[1].onRecord = 17;  // indices 1-2
  a[1].offRecord = 18;
  a[2].onRecord = 18;  // indices 2-4, overlapping the one before
  a[2].offRecord = 20;
  a[3].level = 1;  // another level: indices 0-5
  a[3].onRecord = 0;
  a[3].offRecord = 21;
  const uint32_t h = open(recording);
  std::vector<uint8_t> out(10);
  int32_t read = 0;
  ASSERT_EQ(VEL_STATUS_OK, DllVelgetAlarmFile(h, 0, 0, 10, out.data(), &read));
  EXPECT_EQ(10, read);
  // Level 0 bits (value 1) come from indices 1–2, 2–4 and 7–9, and level 1 (value 2) covers 0–5.
  // Overlaps simply OR together, so index 2 gives 1 | 2 = 3 and index 6 gives 0.
  EXPECT_EQ((std::vector<uint8_t>{2, 3, 3, 3, 3, 2, 0, 1, 1, 1}), out);
}

TEST_F(VelData, TimesOfRecords) {
  const uint32_t h = open(test::standardDisplay());
  std::vector<int32_t> seconds(12, kMarker), eighths(12, kMarker);
  int32_t count = kMarker;
  ASSERT_EQ(VEL_STATUS_OK, DllVelgetTimesFile(h, 0, 10, seconds.data(), eighths.data(), &count));
  ASSERT_EQ(10, count);
  for (int32_t k = 0; k < 10; ++k) {
    EXPECT_EQ(test::kTriggerSeconds - 6 + 2 * k, seconds[k]);
    EXPECT_EQ(test::kTriggerEighths, eighths[k]);
  }
  EXPECT_EQ(kMarker, seconds[10]);

  std::fill(seconds.begin(), seconds.end(), kMarker);
  // A null eighths pointer is accepted. Starting at 8 and asking for 5 yields 2 records, the
  // second at −6 + 2 × 9 = +12 s.
  ASSERT_EQ(VEL_STATUS_OK, DllVelgetTimesFile(h, 8, 5, seconds.data(), nullptr, &count));
  EXPECT_EQ(2, count);
  EXPECT_EQ(test::kTriggerSeconds + 12, seconds[1]);
  EXPECT_EQ(kMarker, seconds[2]);

  for (const auto& [start, n] : {std::pair{0, 0}, {3, -1}, {-1, 4}}) {
    count = kMarker;
    seconds[0] = kMarker;
    EXPECT_EQ(VEL_STATUS_OK, DllVelgetTimesFile(h, start, n, seconds.data(), eighths.data(), &count));
    EXPECT_EQ(0, count);
    EXPECT_EQ(kMarker, seconds[0]);
  }
  // Unlike an empty or negative run, a start equal to the records kept is refused as out of range.
  EXPECT_EQ(VEL_STATUS_OUT_OF_RANGE, DllVelgetTimesFile(h, 10, 1, seconds.data(), eighths.data(), &count));

  int32_t s = 0, e = 0;
  ASSERT_EQ(VEL_STATUS_OK, DllVelgetTimeFile(h, 9, &s, &e));
  EXPECT_EQ(test::kTriggerSeconds + 12, s);
  for (int32_t index : {10, -1}) EXPECT_EQ(VEL_STATUS_OUT_OF_RANGE, DllVelgetTimeFile(h, index, &s, &e));

  int32_t start = kMarker, blockSize = 0, records = 0;
  // The whole ring is reported as a single block: start 0, size 4096, 10 records; block 1 is
  // therefore out of range.
  ASSERT_EQ(VEL_STATUS_OK, DllVelgetBlockInfoFile(h, 0, &s, &e, &start, &blockSize, &records));
  EXPECT_EQ(test::kTriggerSeconds - 6, s);
  EXPECT_EQ(0, start);
  EXPECT_EQ(4096, blockSize);
  EXPECT_EQ(10, records);
  EXPECT_EQ(VEL_STATUS_OUT_OF_RANGE, DllVelgetBlockInfoFile(h, 1, &s, &e, &start, &blockSize, &records));
}

TEST_F(VelData, EighthsCarryIntoSeconds) {
  // 500 ms is 4 eighths. With the trigger at .4 and trigger position 1, record 0 falls at .0, and
  // times then step .0, .4, 1.0, 1.4 and so on.
  auto recording = test::extendedFile(VelFileKind::Event);  // 500 ms apart, trigger at .4
  recording.triggerPosition = 1;
  const uint32_t h = open(recording);
  std::vector<int32_t> seconds(6), eighths(6);
  int32_t count = 0;
  ASSERT_EQ(VEL_STATUS_OK, DllVelgetTimesFile(h, 0, 6, seconds.data(), eighths.data(), &count));
  EXPECT_EQ((std::vector<int32_t>{0, 0, 1, 1, 2, 2}),
            (std::vector<int32_t>{seconds[0] - test::kTriggerSeconds, seconds[1] - test::kTriggerSeconds,
                                  seconds[2] - test::kTriggerSeconds, seconds[3] - test::kTriggerSeconds,
                                  seconds[4] - test::kTriggerSeconds, seconds[5] - test::kTriggerSeconds}));
  EXPECT_EQ((std::vector<int32_t>{0, 4, 0, 4, 0, 4}), eighths);
}

TEST_F(VelData, TriggerPositionTimesIntervalPast32Bits) {
  const struct {
    const char* label;
    std::uint32_t position;
    std::int16_t interval;  // seconds
    int32_t firstSeconds;
    int32_t firstEighths;
  } cases[] = {
      // 600 000 000 records of 8 eighths: 4.8e9 eighths, more than 32 bits hold.
      {"600 million seconds back", 600'000'000, 1, test::kTriggerSeconds - 600'000'000, test::kTriggerEighths},
      {"before 1970", 0xFFFFFFFF, 1, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto recording = test::standardDisplay();
    recording.triggerPosition = c.position;
    recording.intervalValue = c.interval;
    const uint32_t h = open(recording);
    int32_t s = 0, e = 0;
    ASSERT_EQ(VEL_STATUS_OK, DllVelgetTimeFile(h, 0, &s, &e));
    EXPECT_EQ(c.firstSeconds, s);
    EXPECT_EQ(c.firstEighths, e);
  }
  // Times after the first count from it in 64 bits too.
  auto recording = test::standardDisplay();
  recording.triggerPosition = 0;
  recording.intervalValue = 32767;
  recording.recordsKept = 70000;
  const uint32_t h = open(recording);
  int32_t s = 0, e = 0;
  ASSERT_EQ(VEL_STATUS_OK, DllVelgetTimeFile(h, 60000, &s, &e));
  // 60000 × 32767 = 1 966 020 000 s after the trigger exceeds the largest int32_t, so the reported
  // time is −1.
  EXPECT_EQ(-1, s);  // 1 966 020 000 s later is past 2038
  ASSERT_EQ(VEL_STATUS_OK, DllVelgetTimeFile(h, 10000, &s, &e));
  // 10000 × 32767 = 327 670 000 s still fits, and is added to the trigger exactly.
  EXPECT_EQ(test::kTriggerSeconds + 327'670'000, s);
}

TEST_F(VelData, AnInvalidTriggerStampGivesNoTimes) {
  auto recording = test::standardDisplay();
  recording.triggerTime = testsupport::invalidVelStamp();
  const uint32_t h = open(recording);
  const test::Info i = test::info(h);
  // An invalid stamp shows up as −1 seconds and 255 eighths in the info, while record times and
  // the connect range fall back to −1.
  EXPECT_EQ(-1, i.triggerSeconds);
  EXPECT_EQ(255, i.triggerEighths);
  int32_t s = 0, e = kMarker;
  ASSERT_EQ(VEL_STATUS_OK, DllVelgetTimeFile(h, 0, &s, &e));
  EXPECT_EQ(-1, s);
  EXPECT_EQ(0, e);
  const test::Connect c = test::connectOfHandle(h);
  EXPECT_EQ(-1, c.firstSeconds);
  EXPECT_EQ(-1, c.lastSeconds);
}

TEST_F(VelData, IntervalsUnder125MillisecondsAreZeroEighths) {
  auto recording = test::standardDisplay();
  recording.intervalUnit = 3;
  // Unit 3 with value 124 is under one eighth of a second, so the interval rounds to zero and
  // every record shares the trigger time.
  recording.intervalValue = 124;
  const uint32_t h = open(recording);
  const test::Info i = test::info(h);
  EXPECT_EQ(0, i.intervalSeconds);
  EXPECT_EQ(0, i.intervalEighths);
  int32_t first = 0, last = 0, e = 0;
  DllVelgetTimeFile(h, 0, &first, &e);
  DllVelgetTimeFile(h, 9, &last, &e);
  EXPECT_EQ(test::kTriggerSeconds, first);
  EXPECT_EQ(first, last);
}

TEST_F(VelData, TheDaylightSavingByteIsTheStampsOwnFlag) {
  // Fixes the local zone so the daylight-saving byte has a known effect on the conversion.
  testsupport::ScopedEnv zone("TZ", testsupport::kZoneCentralEurope);
  const struct {
    bool daylightSaving;
    int32_t expected;
  } cases[] = {
      {true, 1719828000},   // 2024-07-01 12:00 summer time is 10:00 UTC
      {false, 1719831600},  // read as standard time: 11:00 UTC
  };
  for (const auto& c : cases) {
    auto recording = test::standardDisplay();
    recording.triggerPosition = 0;
    recording.triggerTime = calendarStamp(2024, 7, 1, 12, 0, 0, 0, c.daylightSaving);
    EXPECT_EQ(c.expected, test::info(open(recording)).triggerSeconds) << c.daylightSaving;
  }
}

}  // namespace
}  // namespace qm::readers::vel
