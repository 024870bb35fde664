// The queries of the Lumo build on an image with every block type: times,
// value runs, alarm lists, groups and the block records.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "readers/dataimage/data_image_parser.h"
#include "readers/dataimage/tests/sample_images.h"

namespace qm::readers::dataimage {
namespace {

using namespace qm::testsupport;

// Each test gets the Lumo parser over the every-block image. SetUp asserts status 0 and a matching
// CRC, so no expectation runs on a refused or damaged image. built_ is declared before parser_, so
// the bytes the parser keeps a view of outlive the parser.
class DataImageQueries : public ::testing::Test {
 protected:
  void SetUp() override {
    built_ = buildDataImage(test::everyBlockSpec());
    ASSERT_EQ(parser_.parse(built_.bytes), kImageOk);
    ASSERT_EQ(parser_.crcStatus(), kCrcMatch);
  }
  BuiltDataImage built_;
  CDataImageParser parser_{kLumoVariant};
};

// Folds a time into a single count of eighths so that offsets between times compare as integers;
// for example, {10, 6} gives 86.
std::int64_t eighthsOf(const ImageTime& t) { return static_cast<std::int64_t>(t.seconds) * 8 + t.eighths; }

TEST(DataImageTimes, IntervalStartAndRecordTimes) {
  // interval and firstOffset are the expected results in eighths. In the third row each of the 5
  // samples before the start takes 8 eighths, so the first record lies 40 eighths before the
  // start.
  struct Case {
    std::uint8_t unit;
    std::int16_t value;
    std::uint8_t startEighths;
    std::uint32_t before;
    std::int64_t interval;     // eighths
    std::int64_t firstOffset;  // first record minus start, eighths
  } cases[] = {
      {3, 500, 6, 0, 4, 0},     // half a second
      {0, 2, 0, 0, 16, 0},      // seconds
      {1, 1, 2, 5, 8, -40},     // five samples before the start
      {3, 100, 0, 0, 0, 0},     // below an eighth: 0
  };
  for (const auto& c : cases) {
    DataImageSpec spec = test::plainSpec();
    spec.intervalUnit = c.unit;
    spec.intervalValue = c.value;
    spec.start[6] = c.startEighths;
    spec.samplesBefore = c.before;
    spec.records = {{1}, {2}, {3}, {4}};
    CDataImageParser parser(kLumoVariant);
    const Image image = buildDataImage(spec).bytes;
    ASSERT_EQ(parser.parse(image), kImageOk);
    BasicInfo basic;
    parser.getBasicInfo(basic);
    // The interval comes back split into whole seconds and eighths; the half-second row gives 0
    // seconds and 4 eighths.
    EXPECT_EQ(basic.intervalSeconds * 8 + static_cast<std::uint32_t>(basic.intervalEighths), c.interval);
    EXPECT_EQ(basic.start.eighths, c.startEighths);
    ConnectInfo connect;
    parser.getCnctInfo(connect);
    EXPECT_EQ(eighthsOf(connect.first) - eighthsOf(basic.start), c.firstOffset);
    // The eighths stay within 0..7 even when the first record lies before the start, so a negative
    // offset is taken from the seconds.
    EXPECT_GE(connect.first.eighths, 0);
    EXPECT_LT(connect.first.eighths, 8);
    std::uint32_t seconds[4];
    std::int32_t eighths[4];
    ASSERT_EQ(parser.getTimes(0, 4, seconds, eighths), 4);
    // Record 3 lies three intervals after the first; in the zero-interval row all four times equal
    // the first.
    EXPECT_EQ(eighthsOf({seconds[3], eighths[3]}) - eighthsOf(connect.first), 3 * c.interval);
    EXPECT_EQ(eighthsOf(connect.last), eighthsOf({seconds[3], eighths[3]}));
  }
}

TEST(DataImageTimes, StartAtTenSixEighthsAndHalfSeconds) {
  DataImageSpec spec = test::plainSpec();
  spec.intervalUnit = 3;
  spec.intervalValue = 500;
  spec.start = calendarStamp(2024, 3, 1, 12, 0, 10, 6);
  spec.records = {{1}, {2}, {3}, {4}};
  CDataImageParser parser(kLumoVariant);
  const Image image = buildDataImage(spec).bytes;
  ASSERT_EQ(parser.parse(image), kImageOk);
  std::uint32_t seconds[4];
  std::int32_t eighths[4];
  ASSERT_EQ(parser.getTimes(0, 4, seconds, eighths), 4);
  // With the start at 10 s 6 eighths and an interval of 4 eighths, the records fall at 86, 90, 94
  // and 98 eighths past the minute. 98 eighths is 12 s 2 eighths, two whole seconds after record
  // 0.
  EXPECT_EQ(seconds[3] - seconds[0], 2u);
  EXPECT_EQ(eighths[3], 2);
}

TEST(DataImageTimes, NoRecordsLastEqualsFirst) {
  DataImageSpec spec = test::plainSpec();
  spec.records.clear();
  spec.totalSamples = 20;
  CDataImageParser parser(kLumoVariant);
  const Image image = buildDataImage(spec).bytes;
  ASSERT_EQ(parser.parse(image), kImageOk);
  ConnectInfo c;
  parser.getCnctInfo(c);
  EXPECT_EQ(c.first.seconds, c.last.seconds);
  EXPECT_EQ(c.first.eighths, c.last.eighths);
  EXPECT_EQ(c.startReason, 2);  // Vel100P keeping nothing of a recording
  std::uint32_t seconds[1] = {7};
  std::int32_t eighths[1] = {7};
  // With no records, even index 0 is past the newest record, so the run returns 0 and the preset 7
  // stays.
  EXPECT_EQ(parser.getTimes(0, 1, seconds, eighths), 0);
  EXPECT_EQ(seconds[0], 7u);
}

TEST_F(DataImageQueries, DisplayColumnsWidthsAndTheRing) {
  // Column 3 reads the second value of channel index 1 (32-bit); column 5
  // the second value of channel index 2. The ring starts at slot 4.
  std::int32_t wide[6];
  // Channel index 1 holds 32-bit values, so this run is read into int32 slots.
  ASSERT_EQ(parser_.getData(3, 0, 6, nullptr, wide), 6);
  for (int r = 0; r < 6; ++r) EXPECT_EQ(wide[r], -100000 - r);
  std::int16_t narrow[6];
  ImageTime time{1, 1};
  // A run of 6 from index 2 would reach index 7, but the six records end at index 5, so 4 values
  // come back. time receives the time of index 2, which the getTimes call below checks.
  ASSERT_EQ(parser_.getData(5, 2, 6, &time, narrow), 4);  // clamped to the newest record
  for (int j = 0; j < 4; ++j) EXPECT_EQ(narrow[j], 8 * (j + 2));
  std::uint32_t seconds[1];
  std::int32_t eighths[1];
  parser_.getTimes(2, 1, seconds, eighths);
  EXPECT_EQ(time.seconds, seconds[0]);
  EXPECT_EQ(time.eighths, eighths[0]);
}

TEST(DataImageColumns, DisplayColumnSevenIsTheSecondValueOfChannelThree) {
  DataImageSpec spec = test::plainSpec();
  spec.fileKind = 1;
  spec.channels.resize(4);
  for (std::int16_t c = 0; c < 4; ++c) spec.channels[static_cast<std::size_t>(c)].number = c;
  spec.records = {{0, 1, 2, 3, 4, 5, 6, 7}, {10, 11, 12, 13, 14, 15, 16, 17}};
  CDataImageParser parser(kLumoVariant);
  const Image image = buildDataImage(spec).bytes;
  ASSERT_EQ(parser.parse(image), kImageOk);
  std::int16_t values[2];
  // With four channels of two values each, column 7 maps to channel 7 / 2 = 3, second value, which
  // is the last value of each record. Column 8 would be channel 4, past the four channels, so its
  // run is empty.
  ASSERT_EQ(parser.getData(7, 0, 2, nullptr, values), 2);
  EXPECT_EQ(values[0], 7);
  EXPECT_EQ(values[1], 17);
  EXPECT_EQ(parser.getData(8, 0, 2, nullptr, values), 0);
}

TEST(DataImageChannels, ChannelNumbersFindIndexesBeyond127) {
  // An alarm on the channel at index 200 lands on that channel.
  DataImageSpec spec = test::plainSpec();
  spec.channels.resize(201);
  // Every channel except the last has its index as its number; only index 200 carries number 250,
  // so the alarm reaches it only through the number-to-index lookup.
  for (std::int16_t c = 0; c <= 200; ++c) spec.channels[static_cast<std::size_t>(c)].number = static_cast<std::int16_t>(c == 200 ? 250 : c);
  DataImageAlarm alarm;
  alarm.channel = 250;
  alarm.onSample = 1;
  spec.blocks = {{0x00, 1, alarmRecord(alarm, false)}};
  CDataImageParser parser(kLumoVariant);
  const Image image = buildDataImage(spec).bytes;
  ASSERT_EQ(parser.parse(image), kImageOk);
  AlarmInfo info;
  ASSERT_EQ(parser.getAlarmInfo(0, info), kImageOk);
  EXPECT_EQ(info.channelIndex, 200);
  ChannelAlarmInfo lists;
  ASSERT_EQ(parser.getChAlarmInfo(200, lists), kImageOk);
  EXPECT_EQ(lists.anyAlarm, 1);
}

TEST_F(DataImageQueries, RunsOutsideTheRecordsWriteNothing) {
  std::int16_t values[2] = {99, 99};
  ImageTime time{5, 5};
  // Each case lies outside what the image can give. First 6 is past the newest of six records and
  // first -1 is before the oldest. Counts 0 and -3 ask for nothing. Columns 6 and -1 fall outside
  // the six columns formed by three channels of two values.
  struct Case {
    std::int32_t column, first, count;
  } cases[] = {{0, 6, 1}, {0, -1, 1}, {0, 0, 0}, {0, 0, -3}, {6, 0, 1}, {-1, 0, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(parser_.getData(c.column, c.first, c.count, &time, values), 0);
    EXPECT_EQ(parser_.getPlaceholders(c.column, c.first, c.count, &time, values), 0);
  }
  EXPECT_EQ(values[0], 99);
  EXPECT_EQ(time.seconds, 5u);
  std::uint8_t bits[1] = {0xAA};
  // Channel 3 is past the three channels and first 6 is past the newest record; bits keeps its
  // 0xAA.
  EXPECT_EQ(parser_.getAlarm(3, 0, 1, bits), 0);
  EXPECT_EQ(parser_.getAlarm(0, 6, 1, bits), 0);
  EXPECT_EQ(bits[0], 0xAA);
}

TEST_F(DataImageQueries, DataSlotsOutsideTheImageEndTheRun) {
  // Cut in the middle of the ring: slots 0.. hold data indexes 2.. and
  // survive, the later slots are gone. Records 0 and 1 lie in slots 4 and 5.
  const Image cut = truncatedAt(built_.bytes, built_.dataArea + 3 * built_.recordSize);
  CDataImageParser parser(kLumoVariant);
  ASSERT_EQ(parser.parse(cut), kImageOk);
  std::int16_t values[6];
  // Index 0 lies in slot 4, which is already cut, so the run ends before its first value.
  EXPECT_EQ(parser.getData(0, 0, 6, nullptr, values), 0);
  // Indexes 2 to 4 survive, but index 5 lies in slot 3, past the cut, so the run ends at 3.
  EXPECT_EQ(parser.getData(0, 2, 6, nullptr, values), 3);
  EXPECT_EQ(values[1], 3);
}

TEST_F(DataImageQueries, ChannelsFlagsAndScales) {
  ChannelInfo c;
  ASSERT_EQ(parser_.getChDataInfo(1, c), kImageOk);
  EXPECT_EQ(c.name, "CH032");
  EXPECT_EQ(c.tag, "TAG");
  EXPECT_EQ(c.unit, "degC");
  EXPECT_EQ(c.flag1, 1);
  EXPECT_DOUBLE_EQ(c.maximum, 100.0);
  ASSERT_EQ(parser_.getChDataInfo(2, c), kImageOk);
  EXPECT_EQ(c.logScale, 1);
  EXPECT_EQ(c.exponentLow, -1);
  EXPECT_DOUBLE_EQ(c.maximum, 1000.0);  // raw on a logarithmic scale
  EXPECT_EQ(parser_.getChDataInfo(3, c), kImageNoChannel);
  // Channel numbers at the edges of the 16-bit range still give a name; each pair holds a number
  // and the exact name expected for it.
  for (auto [number, name] : {std::pair<std::int16_t, const char*>{9999, "CH1000"}, {-100, "CH-99"}, {-32768, "CH-327"}}) {
    DataImageSpec odd = test::plainSpec();
    odd.channels[0].number = number;
    CDataImageParser parser(kLumoVariant);
    const Image image = buildDataImage(odd).bytes;
    ASSERT_EQ(parser.parse(image), kImageOk);
    ASSERT_EQ(parser.getChDataInfo(0, c), kImageOk);
    EXPECT_EQ(c.name, name);
  }
  EXPECT_EQ(parser_.getChDataInfo(-1, c), kImageNoChannel);
  EXPECT_EQ(parser_.valueWidth(1), 4);
  EXPECT_EQ(parser_.valueWidth(0), 2);

  // A second image whose settings come back as zeros or empty outputs: colour 16 gives colour 0,
  // period unit 9 gives a period of 0 seconds, and tag switch 1 gives an empty tag with tagsUsed
  // 0.
  DataImageSpec spec = test::plainSpec();
  spec.channels[0].dataType = 4 | 0x80;  // bit 7 ignored
  // Six decimals scale the raw maximum of 1000 down to 1000 × 10^-6 = 0.001.
  spec.channels[0].decimals = 6;
  spec.channels[0].colour = 16;
  spec.tagSwitch = 1;
  spec.periodCount = 2;
  spec.periodUnit = 9;
  CDataImageParser parser(kLumoVariant);
  const Image image = buildDataImage(spec).bytes;
  ASSERT_EQ(parser.parse(image), kImageOk);
  ASSERT_EQ(parser.getChDataInfo(0, c), kImageOk);
  EXPECT_EQ(c.flag1, 0);
  EXPECT_EQ(c.flag2, 0);
  EXPECT_EQ(c.tag, "");
  EXPECT_DOUBLE_EQ(c.maximum, 1000 * 1e-6);
  EXPECT_EQ(c.colour, 0u);
  BasicInfo basic;
  parser.getBasicInfo(basic);
  EXPECT_EQ(basic.periodSeconds, 0u);
  EXPECT_EQ(basic.tagsUsed, 0);
}

TEST_F(DataImageQueries, BasicInfoCounts) {
  BasicInfo b;
  ASSERT_EQ(parser_.getBasicInfo(b), kImageOk);
  // The every-block image has one measured, one math and one control channel and six records kept.
  // Each block holds one record, except the two alarms and the ten groups of the table-form group
  // block.
  EXPECT_EQ(b.measuredChannels, 1);
  EXPECT_EQ(b.mathChannels, 1);
  EXPECT_EQ(b.controlChannels, 1);
  EXPECT_EQ(b.externalChannels, 0);
  EXPECT_EQ(b.recordsKept, 6);
  EXPECT_EQ(b.alarmCount, 2);
  EXPECT_EQ(b.messageCount, 1);
  EXPECT_EQ(b.batchExists, 1);
  EXPECT_EQ(b.batchTextsPresent, 1);
  EXPECT_EQ(b.eventCount, 1);
  EXPECT_EQ(b.controlModeCount, 1);
  EXPECT_EQ(b.groupCount, 10);
  EXPECT_EQ(b.loopCount, 1);
  EXPECT_EQ(b.model, "Vel100P");
  EXPECT_EQ(b.headerText, "header text");
  EXPECT_EQ(b.fileMessage, "file message");
}

TEST_F(DataImageQueries, AlarmListsAndBits) {
  ChannelAlarmInfo info;
  // types is indexed by alarm level: the level-1 alarm on channel 1 puts its type 5 in types[1],
  // while level 0 holds nothing.
  ASSERT_EQ(parser_.getChAlarmInfo(1, info), kImageOk);
  EXPECT_EQ(info.anyAlarm, 1);
  EXPECT_EQ(info.types[1], 5);
  EXPECT_EQ(info.types[0], 0);
  EXPECT_EQ(parser_.getChAlarmInfo(3, info), kImageNoChannel);
  // Channel 1: on at sample 12 (position 2), off at 14 (position 4).
  std::uint8_t bits[6];
  ASSERT_EQ(parser_.getAlarm(1, 0, 6, bits), 6);
  // The alarm sets the value 2, bit 1 for level 1, at indexes 1 to 3, from its on index through
  // its off index.
  const std::uint8_t expected1[6] = {0, 2, 2, 2, 0, 0};
  for (int j = 0; j < 6; ++j) EXPECT_EQ(bits[j], expected1[j]) << j;
  // Channel 0: release sample 0 stays on to the last record.
  ASSERT_EQ(parser_.getAlarm(0, 0, 9, bits), 6);
  const std::uint8_t expected0[6] = {0, 0, 0, 0, 1, 1};
  for (int j = 0; j < 6; ++j) EXPECT_EQ(bits[j], expected0[j]) << j;
  std::uint8_t none[6];
  ASSERT_EQ(parser_.getAlarm(2, 0, 6, none), 6);
  for (auto b : none) EXPECT_EQ(b, 0);
}

// The block holds three alarms that the lists do not take: level 5 is beyond the four levels of
// the lists, one alarm is released before the first record, and one names channel 7, which the
// image lacks. With these alarms the parser keeps no lists and getChAlarmInfo reports no alarm,
// while the records still answer getAlarmInfo.
TEST(DataImageAlarmLists, UnlistedAlarmsDropTheLists) {
  DataImageSpec spec = test::plainSpec();
  spec.totalSamples = 3;
  DataImageAlarm levelFive;
  levelFive.level = 5;
  levelFive.onSample = 1;
  levelFive.off[5] = 0xFF;  // not released
  DataImageAlarm early;  // released before the first record
  early.off = calendarStamp(2024, 3, 1, 11, 59, 0);
  DataImageAlarm unknownChannel;
  unknownChannel.channel = 7;
  auto bytes = alarmRecord(levelFive, false);
  for (const auto& a : {early, unknownChannel}) {
    const auto r = alarmRecord(a, false);
    bytes.insert(bytes.end(), r.begin(), r.end());
  }
  spec.blocks = {{0x00, 3, bytes}};
  CDataImageParser parser(kLumoVariant);
  const Image image = buildDataImage(spec).bytes;
  ASSERT_EQ(parser.parse(image), kImageOk);
  ChannelAlarmInfo info;
  info.types = {9, 9, 9, 9};
  ASSERT_EQ(parser.getChAlarmInfo(0, info), kImageOk);
  EXPECT_FALSE(info.listsKept);
  EXPECT_EQ(info.anyAlarm, 0);
  AlarmInfo a;
  ASSERT_EQ(parser.getAlarmInfo(0, a), kImageOk);
  // The short form, built with alarmRecord(..., false), gives longForm 0 and -1 for both the
  // acknowledgement index and its source.
  EXPECT_EQ(a.longForm, 0);
  EXPECT_EQ(a.ackIndex, -1);
  EXPECT_EQ(a.ackSource, -1);
  // Sample 1 maps to index 0, and sample 0 maps to -1.
  EXPECT_EQ(a.onIndex, 0);
  // An off stamp that was never released comes back as all-ones seconds and eighths of -1.
  EXPECT_EQ(a.off.seconds, 0xFFFFFFFFu);
  EXPECT_EQ(a.off.eighths, -1);
  EXPECT_EQ(parser.getAlarmInfo(1, a), kImageOk);
  EXPECT_EQ(a.onIndex, -1);  // sample 0
  // Index 3 is one past the three records of the block.
  EXPECT_EQ(parser.getAlarmInfo(3, a), kImageNoRecord);
  EXPECT_EQ(parser.getAlarmInfo(-1, a), kImageNoRecord);
}

TEST_F(DataImageQueries, AlarmRecordLongForm) {
  AlarmInfo a;
  // Record 0 here is in the long form, which also carries the acknowledging user.
  ASSERT_EQ(parser_.getAlarmInfo(0, a), kImageOk);
  EXPECT_EQ(a.channelIndex, 1);
  EXPECT_EQ(a.level, 1);
  EXPECT_EQ(a.type, 5);
  EXPECT_EQ(a.onIndex, 1);  // sample 12 of 11..16
  EXPECT_EQ(a.offIndex, 3);
  EXPECT_EQ(a.longForm, 1);
  EXPECT_EQ(a.ackUser, "ackuser");
}

TEST_F(DataImageQueries, TableFormGroups) {
  GroupInfo g;
  ASSERT_EQ(parser_.getGroupInfo(0, g), kImageOk);
  EXPECT_EQ(g.name, "Main");
  EXPECT_EQ(g.memberCount, 3);
  // Index 10 is past the ten counted groups, yet it returns status 0 with a name made from index +
  // 1 and no members; index -1 is refused.
  ASSERT_EQ(parser_.getGroupInfo(10, g), kImageOk);
  EXPECT_EQ(g.name, "Group11");
  EXPECT_EQ(g.memberCount, 0);
  EXPECT_EQ(parser_.getGroupInfo(-1, g), kImageNoRecord);

  GroupMemberInfo m;
  ASSERT_EQ(parser_.getGroupChInfo(0, 0, m), kImageOk);
  EXPECT_EQ(m.found, 1);
  EXPECT_EQ(m.channelIndex, 0);
  EXPECT_EQ(m.markAShown, 1);
  EXPECT_DOUBLE_EQ(m.markA, 50.0);  // (0 + 1000 * 500 / 1000) * 0.1
  EXPECT_EQ(m.markBShown, 0);
  ASSERT_EQ(parser_.getGroupChInfo(0, 3, m), kImageOk);
  EXPECT_EQ(m.channelIndex, 2);
  EXPECT_EQ(m.logScale, 1);
  EXPECT_DOUBLE_EQ(m.minimum, 0.1);
  EXPECT_DOUBLE_EQ(m.maximum, 1000.0);
  EXPECT_NEAR(m.markA, std::pow(10.0, 1.0), 1e-9);  // halfway from 10^-1 to 10^3
  // An empty member slot, a member index outside the slots, or a group without members still
  // returns status 0, with channel index -1 and found 0.
  for (auto [group, member] : {std::pair{0, 2}, {0, 10}, {0, -1}, {10, 0}}) {
    ASSERT_EQ(parser_.getGroupChInfo(group, member, m), kImageOk);
    EXPECT_EQ(m.channelIndex, -1);
    EXPECT_EQ(m.found, 0);
  }
}

TEST(DataImageGroups, MarkOnAChannelWithoutSpanIsNotShown) {
  DataImageSpec spec = test::plainSpec();
  // Equal span ends give the channel no range, so the mark is reported as hidden with value 0
  // although switch A is on.
  spec.channels[0].spanLow = spec.channels[0].spanHigh = 50;
  DataImageGroup g;
  g.members[0] = 0;
  g.switchA = 1;
  g.markA = 50;
  // This group block holds a single record, so index 1 is past it and gets a generated name, as
  // index 10 does in table form.
  spec.blocks = {{0x41, 1, groupRecord(g)}};
  CDataImageParser parser(kLumoVariant);
  const Image image = buildDataImage(spec).bytes;
  ASSERT_EQ(parser.parse(image), kImageOk);
  GroupMemberInfo m;
  ASSERT_EQ(parser.getGroupChInfo(0, 0, m), kImageOk);
  EXPECT_EQ(m.found, 1);
  EXPECT_EQ(m.markAShown, 0);
  EXPECT_EQ(m.markA, 0.0);
  GroupInfo info;
  ASSERT_EQ(parser.getGroupInfo(1, info), kImageOk);  // record form: one group
  EXPECT_EQ(info.name, "Group02");
}

TEST_F(DataImageQueries, BlockRecords) {
  MessageInfo m;
  ASSERT_EQ(parser_.getMessageInfo(0, m), kImageOk);
  EXPECT_EQ(m.text, "hello");
  EXPECT_EQ(m.dataIndex, 2);
  EXPECT_EQ(m.attributeA, -1);
  EXPECT_EQ(m.attributeB, 2);
  EXPECT_EQ(m.attributeC, 3);
  EXPECT_EQ(m.user, "op");
  EXPECT_EQ(parser_.getMessageInfo(1, m), kImageNoRecord);

  BatchInfo b;
  ASSERT_EQ(parser_.getBatchInfo(b), kImageOk);
  EXPECT_EQ(b.startUser, "starter");
  EXPECT_EQ(b.stopUser, "stopper");
  EXPECT_EQ(b.texts[2], "t3");
  EXPECT_EQ(b.name, "batch");
  EXPECT_EQ(b.number, 42);
  EXPECT_EQ(b.commentCount, 3);
  BatchComment c;
  ASSERT_EQ(parser_.getBatchComment(2, c), kImageOk);
  EXPECT_EQ(c.user, "u0");  // one user for every comment in layout A
  EXPECT_EQ(c.text, "c2");
  // The batch has three comments, so indexes 3 and -1 fall outside them.
  EXPECT_EQ(parser_.getBatchComment(3, c), kImageNoRecord);
  EXPECT_EQ(parser_.getBatchComment(-1, c), kImageNoRecord);

  EventInfo e;
  ASSERT_EQ(parser_.getTPVEventInfo(0, e), kImageOk);
  EXPECT_EQ(e.number, 9);
  EXPECT_EQ(e.bytes[2], 3);
  EXPECT_EQ(e.onIndex, 0);
  EXPECT_EQ(e.offIndex, -1);

  ControlModeInfo cm;
  ASSERT_EQ(parser_.getCtrlModeInfo(0, cm), kImageOk);
  EXPECT_EQ(cm.values[0], -2);
  EXPECT_EQ(cm.values[1], 0xFFFE);
  EXPECT_EQ(cm.values[8], 0xF0);  // the unsigned mode byte
  EXPECT_EQ(cm.values[13], 5);

  LoopInfo l;
  ASSERT_EQ(parser_.getLoopInfo(0, l), kImageOk);
  EXPECT_EQ(l.first, "LOOP1");
  EXPECT_EQ(l.second, "LOOP2");
  EXPECT_EQ(parser_.getLoopInfo(1, l), kImageNoRecord);
}

TEST(DataImageBlocks, MessageFormsAndAbsentBatches) {
  DataImageMessage m;
  m.text = "kind70";
  m.attributeB = -300;
  m.attributeC = 4;
  m.user = "user70";
  DataImageSpec spec = test::plainSpec();
  spec.kind = 0x70;
  DataImageBatch b;
  // batchRecord with true builds layout B; cut to 400 bytes, the record is shorter than that
  // layout, so both getBatchInfo and BasicInfo report no batch.
  auto shortBatch = batchRecord(b, true);
  shortBatch.resize(400);
  // Only the Lumo build accepts kind 0x70, so this image is read with kLumoVariant alone; its
  // 52-byte message record still yields the text, the attributes and the user.
  spec.blocks = {{0x10, 1, messageRecord(m, 52)}, {0x21, 1, shortBatch}};
  CDataImageParser parser(kLumoVariant);
  Image image = buildDataImage(spec).bytes;
  ASSERT_EQ(parser.parse(image), kImageOk);
  MessageInfo info;
  ASSERT_EQ(parser.getMessageInfo(0, info), kImageOk);
  EXPECT_EQ(info.text, "kind70");
  EXPECT_EQ(info.attributeB, -300);
  EXPECT_EQ(info.attributeC, 4);
  EXPECT_EQ(info.user, "user70");
  BatchInfo batch;
  EXPECT_EQ(parser.getBatchInfo(batch), kImageNoRecord);  // shorter than layout B
  BasicInfo basic;
  parser.getBasicInfo(basic);
  EXPECT_EQ(basic.batchExists, 0);

  DataImageSpec zero = test::plainSpec();
  // A batch entry with count 0 and a message entry with count -2 both leave their blocks without
  // records.
  zero.blocks = {{0x20, 0, batchRecord(b, false)}, {0x11, -2, messageRecord(m, 68)}};
  CDataImageParser second(kLumoVariant);
  image = buildDataImage(zero).bytes;
  ASSERT_EQ(second.parse(image), kImageOk);
  EXPECT_EQ(second.getBatchInfo(batch), kImageNoRecord);
  EXPECT_EQ(second.getMessageInfo(0, info), kImageNoRecord);  // a negative count counts 0
}

}  // namespace
}  // namespace qm::readers::dataimage
