/*
 * Checks the reader's search for alarm occurrences on recordings of one channel, built from a list
 * of alarm words with one word per scan. alarmRecording builds a big-endian recording holding
 * those words. alarms opens its image and asks for channel 0's occurrences, using the file's own
 * alarm settings, and trims the output to the returned count. Each expected occurrence lists the
 * channel id, level, alarm type, the first scan the level is on, and the last scan it is on, or -1
 * when it is still on at the end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "readers/qn/include/DllQNFileAccess.h"
#include "readers/qn/qn_file_access.h"
#include "readers/qn/tests/qn_sample_file.h"

namespace qm::readers::qn {

// Compares every field, so EXPECT_EQ can compare whole vectors of occurrences.
bool operator==(const QNDllAlarmData& a, const QNDllAlarmData& b) {
  return a.channelId == b.channelId && a.level == b.level && a.alarmType == b.alarmType &&
         a.onIndex == b.onIndex && a.offIndex == b.offIndex;
}

namespace {

using testsupport::Order;

// Passed in as the channel id and expected back unchanged in every occurrence.
constexpr std::int32_t kChannelId = 77;

// One channel whose alarm words, scan by scan, are `words`.
testsupport::QnFileDescription alarmRecording(bool scanWise, const std::vector<std::uint16_t>& words,
                                  std::uint32_t ringStart = 0) {
  auto recording = test::oneFifoRecording(scanWise, static_cast<std::uint32_t>(words.size()), 1, Order::Big);
  auto& fifo = recording.units[0].fifos[0];
  for (std::size_t i = 0; i < words.size(); ++i) fifo.scans[i].slots[0].alarmWord = words[i];
  fifo.ringStart = ringStart;
  return recording;
}

struct AlarmRun {
  int status;
  std::vector<QNDllAlarmData> found;
};

AlarmRun alarms(const testsupport::QnFileDescription& recording, int capacity, int levels = 4) {
  CDllQnFileAccess reader;
  EXPECT_EQ(QN_STATUS_OK, test::openImage(reader, testsupport::buildQnFile(recording).bytes));
  const QNFileAlarmR0100* settings = reader.GetQnFileHeader().channels[0].alarms;
  std::vector<QNDllAlarmData> out(static_cast<std::size_t>(capacity));
  int count = 0;
  // Unit 0, FIFO 0 and channel position 0, with 4-byte short slots; count starts at 0.
  const int status = reader.GetQnFileChAlarmData(0, 0, 0, kChannelId, kShortSlotSize, levels,
                                                 settings, out.data(), count, capacity);
  out.resize(static_cast<std::size_t>(count));
  return {status, out};
}

TEST(QnAlarms, EachRiseOpensAnOccurrenceAndEachFallClosesIt) {
  // Level 1 on at 1, off from 3; level 2 on at 2 and still on at the end;
  // bits above the low byte carry no level.
  const std::vector<std::uint16_t> words = {0x000, 0x101, 0x003, 0x002, 0x102};
  // offIndex 2 is the last scan level 1 is on; level 2 never falls, so its offIndex is -1.
  const std::vector<QNDllAlarmData> expected = {{kChannelId, 1, 10, 1, 2}, {kChannelId, 2, 11, 2, -1}};
  for (bool scanWise : {true, false}) {
    SCOPED_TRACE(scanWise ? "scan-wise" : "channel-wise");
    const AlarmRun run = alarms(alarmRecording(scanWise, words), 8);
    EXPECT_EQ(QN_STATUS_OK, run.status);
    EXPECT_EQ(expected, run.found);
  }
}

TEST(QnAlarms, ScanIndexesCountFromTheOldestScanOfTheRing) {
  // Words are listed oldest first; with the ring starting at slot 3 of 6, the expected indexes
  // still match positions in the list.
  auto recording = alarmRecording(true, {0, 0, 1, 1, 0}, 3);
  recording.units[0].fifos[0].ringSlots = 6;
  const AlarmRun run = alarms(recording, 4);
  EXPECT_EQ(QN_STATUS_OK, run.status);
  EXPECT_EQ((std::vector<QNDllAlarmData>{{kChannelId, 1, 10, 2, 3}}), run.found);
}

TEST(QnAlarms, LevelsBeyondTheCountAreIgnored) {
  // 0x0C sets only levels 3 and 4, which a level count of 1 excludes; 0x0D adds bit 0, so level 1
  // rises at scan 1 and stays on.
  const AlarmRun run = alarms(alarmRecording(true, {0x0C, 0x0D}), 4, 1);
  EXPECT_EQ((std::vector<QNDllAlarmData>{{kChannelId, 1, 10, 1, -1}}), run.found);
}

TEST(QnAlarms, LastScanAfterThePcTimeLimitIsLeftOut) {
  auto recording = alarmRecording(true, {0, 0, 1});
  // The only rise is in the last scan: a limit one below its PC time drops it, and a limit equal
  // to it keeps it.
  recording.pcTimeLimit = recording.units[0].fifos[0].scans[2].pcTime - 1;
  EXPECT_TRUE(alarms(recording, 4).found.empty());
  recording.pcTimeLimit += 1;
  EXPECT_EQ(1u, alarms(recording, 4).found.size());
}

TEST(QnAlarms, AnOccurrenceThatDoesNotFitGivesEighteen) {
  const std::vector<std::uint16_t> words = {1, 0, 1, 0, 0, 0};
  // Capacity 1: the occurrence on and off at scan 0 fits, and the rise at scan 2 is dropped.
  const AlarmRun full = alarms(alarmRecording(true, words), 1);
  EXPECT_EQ(QN_STATUS_ALARMS_FULL, full.status);
  EXPECT_EQ((std::vector<QNDllAlarmData>{{kChannelId, 1, 10, 0, 0}}), full.found);
  // Exactly filled: nothing was lost.
  const AlarmRun exact = alarms(alarmRecording(true, words), 2);
  EXPECT_EQ(QN_STATUS_OK, exact.status);
  EXPECT_EQ(2u, exact.found.size());
  // A dropped level's fall opens nothing: level 2 is dropped, level 1 still closes.
  const AlarmRun dropped = alarms(alarmRecording(true, {1, 3, 1, 0}), 1);
  EXPECT_EQ(QN_STATUS_ALARMS_FULL, dropped.status);
  EXPECT_EQ((std::vector<QNDllAlarmData>{{kChannelId, 1, 10, 0, 2}}), dropped.found);
}

TEST(QnAlarms, EighteenWheneverAnOccurrenceIsDropped) {
  const struct {
    const char* label;
    std::vector<std::uint16_t> words;
    int capacity;
    int expected;
    std::size_t found;
  } cases[] = {
      {"full, then another rise", {1, 0, 1, 0, 1, 0}, 2, QN_STATUS_ALARMS_FULL, 2},
      {"full, then a rise that stays on", {1, 0, 1, 0, 0, 1}, 2, QN_STATUS_ALARMS_FULL, 2},
      {"full while open, another level rises", {1, 3, 3}, 1, QN_STATUS_ALARMS_FULL, 1},
      {"full and a second level in the same scan", {3, 0}, 1, QN_STATUS_ALARMS_FULL, 1},
      {"no room at all", {0, 1}, 0, QN_STATUS_ALARMS_FULL, 0},
      {"exactly full, nothing follows", {1, 0, 1, 1, 0}, 2, QN_STATUS_OK, 2},
      {"exactly full, only falls follow", {3, 1, 0}, 2, QN_STATUS_OK, 2},
  };
  // For example, {3, 0} with capacity 1 has levels 1 and 2 rising together and only one fits; {3,
  // 1, 0} with capacity 2 fills both entries, and the later falls only close them, so the status
  // stays OK.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    for (bool scanWise : {true, false}) {
      SCOPED_TRACE(scanWise ? "scan-wise" : "channel-wise");
      const AlarmRun run = alarms(alarmRecording(scanWise, c.words), c.capacity);
      EXPECT_EQ(c.expected, run.status);
      EXPECT_EQ(c.found, run.found.size());
    }
  }
}

TEST(QnAlarms, BadArgumentsGiveMinusOne) {
  CDllQnFileAccess reader;
  ASSERT_EQ(QN_STATUS_OK, test::openImage(reader, testsupport::buildQnFile(alarmRecording(false, {1, 0})).bytes));
  const QNFileAlarmR0100* settings = reader.GetQnFileHeader().channels[0].alarms;
  QNDllAlarmData out[2];
  int count = 0;
  // Five levels is more than the four alarm levels a channel record holds.
  EXPECT_EQ(QN_STATUS_BAD_ARGUMENT, reader.GetQnFileChAlarmData(0, 0, 0, 1, kShortSlotSize, 5, settings, out, count, 2));
  // Position 1 does not exist: the recording has one channel.
  EXPECT_EQ(QN_STATUS_BAD_ARGUMENT, reader.GetQnFileChAlarmData(0, 0, 1, 1, kShortSlotSize, 4, settings, out, count, 2));
  // Slot size 3 is neither the 4-byte nor the 6-byte slot.
  EXPECT_EQ(QN_STATUS_BAD_ARGUMENT, reader.GetQnFileChAlarmData(0, 0, 0, 1, 3, 4, settings, out, count, 2));
  count = 3;
  // A count that already exceeds the capacity of 2 is refused.
  EXPECT_EQ(QN_STATUS_BAD_ARGUMENT, reader.GetQnFileChAlarmData(0, 0, 0, 1, kShortSlotSize, 4, settings, out, count, 2));
}

}  // namespace
}  // namespace qm::readers::qn
