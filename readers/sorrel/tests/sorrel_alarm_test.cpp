// Per-sample alarm bits and alarm records of fixed-layout files.
#include <gtest/gtest.h>

#include <vector>

#include "readers/sorrel/include/DllSorrelFileAccess.h"
#include "readers/sorrel/tests/sorrel_test_files.h"

namespace qm::readers::sorrel {
namespace {

using testsupport::SorrelAlarm;
using testsupport::SorrelFileDescription;
using test::OpenedFile;
using test::imageOf;

constexpr std::int32_t kRecords = 10;  // samples 100 to 109

SorrelAlarm change(std::uint16_t channel, std::int64_t sample, std::int16_t status, std::int16_t levelBits) {
  SorrelAlarm a;
  a.channel = channel;
  a.sample = sample;
  a.status = status;
  a.levelBits = levelBits;
  return a;
}

// Builds the sample file with `initial` as one channel's start states and `alarms` as its records,
// then reads `count` alarm bytes from sample `first`. A 0xEE in the result marks a byte the call
// didn't write.
std::vector<int> bitsOf(const std::vector<SorrelAlarm>& alarms, std::int32_t channel = 0,
                        std::array<std::int16_t, 4> initial = {}, std::int32_t first = 0,
                        std::int32_t count = kRecords) {
  SorrelFileDescription d = testsupport::sorrelSample(3, kRecords);
  d.channels[static_cast<std::size_t>(channel)].initialStates = initial;
  d.alarms = alarms;
  OpenedFile file(imageOf(d));
  EXPECT_EQ(SORREL_STATUS_OK, file.status());
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(count), 0xEE);
  EXPECT_EQ(SORREL_STATUS_OK, DllSorrelGetAlarmData(file.handle(), channel, first, count, bits.data()));
  return {bits.begin(), bits.end()};
}

TEST(SorrelAlarms, WithoutRecordsEverySampleHasTheInitialBits) {
  // Each non-zero start state sets its level's bit: 1 sets bit 0 and -3 sets bit 2, giving 0b0101.
  EXPECT_EQ(std::vector<int>(kRecords, 0b0101), bitsOf({}, 1, {1, 0, -3, 0}));
}

TEST(SorrelAlarms, ChangesOfOneLevel) {
  struct Case {
    const char* label;
    std::vector<SorrelAlarm> alarms;
    std::vector<int> expected;
  };
  // Alarm records count channels from 1, so channel 1 is the read's channel 0, and samples start
  // at 100. Status 1 sets the level bits from that sample on, 2 clears them and 3 changes nothing.
  // On and off at one sample show only there, and bits naming several but not every level are
  // ignored. A 0xFFFF record reaches this channel with every level. Records apply in sample order,
  // whatever their file order.
  const Case cases[] = {
      {"on then off", {change(1, 102, 1, 1), change(1, 105, 2, 1)}, {0, 0, 1, 1, 1, 0, 0, 0, 0, 0}},
      {"on and off at one position", {change(1, 103, 1, 2), change(1, 103, 2, 2)}, {0, 0, 0, 2, 0, 0, 0, 0, 0, 0}},
      {"off and on at one position", {change(1, 103, 2, 4), change(1, 103, 1, 4)}, {0, 0, 0, 4, 4, 4, 4, 4, 4, 4}},
      {"every level", {change(1, 101, 1, 15)}, {0, 15, 15, 15, 15, 15, 15, 15, 15, 15}},
      {"every channel", {change(0xFFFF, 104, 1, 0)}, {0, 0, 0, 0, 15, 15, 15, 15, 15, 15}},
      {"acknowledgements change nothing", {change(1, 102, 1, 8), change(1, 104, 3, 8)}, {0, 0, 8, 8, 8, 8, 8, 8, 8, 8}},
      {"unknown level bits", {change(1, 102, 1, 3)}, std::vector<int>(kRecords, 0)},
      {"another channel", {change(2, 102, 1, 1)}, std::vector<int>(kRecords, 0)},
      {"unknown channel", {change(77, 102, 1, 1)}, std::vector<int>(kRecords, 0)},
      {"before the first sample", {change(1, 98, 1, 1), change(1, 103, 2, 1)}, {1, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
      {"out of order", {change(1, 106, 2, 1), change(1, 102, 1, 1)}, {0, 0, 1, 1, 1, 1, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.expected, bitsOf(c.alarms));
  }
}

TEST(SorrelAlarms, ChangesStartFromTheInitialBits) {
  // Level 1 starts on and goes off at 104; level 3 starts on and stays.
  EXPECT_EQ((std::vector<int>{5, 5, 5, 5, 4, 4, 4, 4, 4, 4}), bitsOf({change(1, 104, 2, 1)}, 0, {1, 0, 1, 0}));
  // A window that starts after some changes sees their state.
  EXPECT_EQ((std::vector<int>{1, 1, 0}), bitsOf({change(1, 102, 1, 1), change(1, 107, 2, 1)}, 0, {}, 5, 3));
}

TEST(SorrelAlarms, AChannelWithoutAStateEntryStartsClear) {
  SorrelFileDescription d = testsupport::sorrelSample(3, kRecords);
  for (auto& c : d.channels) c.initialStates = {1, 1, 1, 1};
  // Only one channel gets a start-state entry, so channel 0 starts with every level set and
  // channel 2 with none.
  d.stateEntries = 1;
  OpenedFile file(imageOf(d));
  std::uint8_t bits[2] = {};
  ASSERT_EQ(SORREL_STATUS_OK, DllSorrelGetAlarmData(file.handle(), 0, 0, 2, bits));
  EXPECT_EQ(15, bits[0]);
  ASSERT_EQ(SORREL_STATUS_OK, DllSorrelGetAlarmData(file.handle(), 2, 0, 2, bits));
  EXPECT_EQ(0, bits[0]);
}

TEST(SorrelAlarms, RequestsOutsideTheDataWriteNothing) {
  OpenedFile file(imageOf(testsupport::sorrelSample(3, kRecords)));
  std::uint8_t bits[12];
  std::fill(std::begin(bits), std::end(bits), 0xEE);
  // Samples 5 to 10 run past the 10 records. A negative first, channel 3 and a negative count are
  // refused too, while an empty read at the end succeeds.
  EXPECT_EQ(SORREL_STATUS_NOT_FOUND, DllSorrelGetAlarmData(file.handle(), 0, 5, 6, bits));
  EXPECT_EQ(SORREL_STATUS_NOT_FOUND, DllSorrelGetAlarmData(file.handle(), 0, -1, 2, bits));
  EXPECT_EQ(SORREL_STATUS_NOT_FOUND, DllSorrelGetAlarmData(file.handle(), 3, 0, 2, bits));
  EXPECT_EQ(SORREL_STATUS_NOT_FOUND, DllSorrelGetAlarmData(file.handle(), 0, 0, -1, bits));
  EXPECT_EQ(SORREL_STATUS_OK, DllSorrelGetAlarmData(file.handle(), 0, 10, 0, bits));
  for (std::uint8_t b : bits) EXPECT_EQ(0xEE, b);
}

struct Event {
  std::int32_t status, channel, position, seconds, ms, level, type, alarmStatus;
};

Event eventAt(std::uint32_t h, std::int32_t index) {
  Event e{};
  // Seeded with -77 so a failed call shows that it wrote nothing.
  e.channel = e.position = -77;
  e.status = DllSorrelGetAlarmEventData(h, index, &e.channel, &e.position, &e.seconds, &e.ms, &e.level, &e.type,
                                        &e.alarmStatus);
  return e;
}

TEST(SorrelAlarms, RecordsKeepFileOrderWithoutDroppedOnes) {
  SorrelFileDescription d = testsupport::sorrelSample(3, kRecords);
  SorrelAlarm early = change(2, 99, 1, 2), unknown = change(600, 102, 1, 1), every = change(0xFFFF, 101, 2, 4);
  SorrelAlarm later = change(3, 106, 1, 8), sooner = change(2, 103, 3, 1);
  later.type = 5;
  later.time.seconds = 1650000000;
  later.time.value = 1001;
  d.alarms = {early, unknown, later, every, sooner};
  OpenedFile file(imageOf(d));
  ASSERT_EQ(SORREL_STATUS_OK, file.status());
  const std::uint32_t h = file.handle();
  std::int32_t count = -1;
  ASSERT_EQ(SORREL_STATUS_OK,
            DllSorrelGetSampleDataInfo(h, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr));
  EXPECT_EQ(3, count);  // the early record and the unknown channel are gone
  // The first kept record is `later`: channel 3 reads back as 2, sample 106 as position 6, and a
  // value of 1001 adds 1 s and leaves 1 ms.
  const Event first = eventAt(h, 0);
  EXPECT_EQ(SORREL_STATUS_OK, first.status);
  EXPECT_EQ(2, first.channel);
  EXPECT_EQ(6, first.position);
  EXPECT_EQ(1650000001, first.seconds);
  EXPECT_EQ(1, first.ms);
  EXPECT_EQ(8, first.level);
  EXPECT_EQ(5, first.type);
  EXPECT_EQ(1, first.alarmStatus);
  // The 0xFFFF record reads back as channel -1, at position 101 - 100 = 1.
  EXPECT_EQ(-1, eventAt(h, 1).channel);
  EXPECT_EQ(1, eventAt(h, 1).position);
  EXPECT_EQ(3, eventAt(h, 2).alarmStatus);
  // Indices past the three records or below zero fail and leave the outputs untouched.
  for (std::int32_t index : {3, -1}) {
    const Event none = eventAt(h, index);
    EXPECT_EQ(SORREL_STATUS_NOT_FOUND, none.status);
    EXPECT_EQ(-77, none.channel);
  }
}

TEST(SorrelAlarms, RecordsBeforeTheStartStayWhenNoneReachesIt) {
  SorrelFileDescription d = testsupport::sorrelSample(1, kRecords);
  d.alarms = {change(1, 97, 1, 1), change(1, 98, 2, 1)};
  OpenedFile file(imageOf(d));
  std::int32_t count = -1;
  DllSorrelGetSampleDataInfo(file.handle(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr);
  EXPECT_EQ(2, count);
  // Positions count from sample 100, so sample 97 is position -3.
  EXPECT_EQ(-3, eventAt(file.handle(), 0).position);
}

}  // namespace
}  // namespace qm::readers::sorrel
