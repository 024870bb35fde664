// The Teal reader's build of the parser: versions 17 and 18, fixed record
// forms, the lost-information counts and the placeholder run.
#include <gtest/gtest.h>

#include "readers/dataimage/data_image_parser.h"
#include "readers/dataimage/tests/sample_images.h"

namespace qm::readers::dataimage {
namespace {

using namespace qm::testsupport;

// Builds a two-channel image whose blocks each use a form the Teal build reads the same whatever
// the block type says; the caller chooses the version.
DataImageSpec longFormSpec(std::uint16_t version) {
  DataImageSpec spec = test::plainSpec();
  spec.version = version;
  spec.fileKind = 1;
  DataImageChannel wide;
  wide.number = 1;
  // Data type 6 makes this second channel 32-bit.
  wide.dataType = 6;
  spec.channels = {DataImageChannel{}, wide};
  // Two records of four values each; the data tests below read one column of them.
  spec.records = {{1, 2, 3, 4}, {5, 6, 7, 8}};
  spec.ringStart = 1;
  // Read back unchanged through the connect information.
  spec.word192 = 0xABCD;
  // Only version 18 reports these; version 17 reads zeros (see the expected array below).
  spec.lost = {7, 8, 9};
  DataImageMessage m;
  m.text = "a long message text of 32 chars!";
  m.attributeA = 1;
  m.user = "twenty characters!!!";
  DataImageBatch b;
  // A zero valid byte makes the parser report batch number -1, whatever number holds.
  b.numberValid = 0;
  b.number = 5;
  b.times[1][1] = 0;  // month 0: no time
  DataImageAlarm a;
  a.onSample = 1;
  DataImageGroup g;
  g.name = "G1";
  g.members[0] = 1;
  spec.blocks = {{0x00, 1, alarmRecord(a, true)},    // 64 bytes whatever the type
                 {0x10, 1, messageRecord(m, 68)},    // 68 bytes whatever the type
                 {0x20, 1, batchRecord(b, true)},    // layout B whatever the type
                 {0x40, 1, groupRecord(g)},          // a record whatever the type
                 {0x30, 1, eventRecord({})}};        // no events in long entries
  return spec;
}

TEST(DataImageTealVariant, LongDirectoriesAndFixedRecordForms) {
  for (std::uint16_t version : {17, 18}) {
    const Image image = buildDataImage(longFormSpec(version)).bytes;
    CDataImageParser parser(kTealVariant);
    ASSERT_EQ(parser.parse(image), kImageOk) << version;
    EXPECT_EQ(parser.crcStatus(), kCrcMatch);
    std::int32_t values[2];
    // Column 3 selects the fourth value of each record, so the two records give 4 and 8.
    ASSERT_EQ(parser.getData(3, 0, 2, nullptr, values), 2);  // data area from offset 188
    EXPECT_EQ(values[0], 4);
    EXPECT_EQ(values[1], 8);

    AlarmInfo a;
    ASSERT_EQ(parser.getAlarmInfo(0, a), kImageOk);
    EXPECT_EQ(a.longForm, 1);
    MessageInfo m;
    ASSERT_EQ(parser.getMessageInfo(0, m), kImageOk);
    EXPECT_EQ(m.text, "a long message text of 32 chars!");
    EXPECT_EQ(m.user, "twenty characters!!!");
    EXPECT_EQ(m.attributeA, 1);
    BatchInfo b;
    ASSERT_EQ(parser.getBatchInfo(b), kImageOk);
    EXPECT_EQ(b.number, -1);  // valid byte 0
    BatchComment comment;
    ASSERT_EQ(parser.getBatchComment(1, comment), kImageOk);
    // Comment 1 carries the month-0 time set in the spec and so reads as zero time; comment 2
    // keeps a real time.
    EXPECT_EQ(comment.time.seconds, 0u);
    EXPECT_EQ(comment.time.eighths, 0);
    ASSERT_EQ(parser.getBatchComment(2, comment), kImageOk);
    EXPECT_NE(comment.time.seconds, 0u);
    GroupInfo g;
    ASSERT_EQ(parser.getGroupInfo(0, g), kImageOk);
    EXPECT_EQ(g.name, "G1");
    EXPECT_EQ(g.memberCount, 1);
    EventInfo e;
    EXPECT_EQ(parser.getTPVEventInfo(0, e), kImageNoRecord);

    BasicInfo basic;
    parser.getBasicInfo(basic);
    EXPECT_EQ(basic.groupCount, 1);
    ConnectInfo c;
    parser.getCnctInfo(c);
    EXPECT_EQ(c.word192, 0xABCDu);
    LostCounts lost;
    parser.getLostCounts(lost);
    // Version 17 carries no lost counts, so all three must read zero.
    const std::array<std::uint32_t, 3> expected = version == 18 ? std::array<std::uint32_t, 3>{7, 8, 9}
                                                                 : std::array<std::uint32_t, 3>{};
    EXPECT_EQ(lost.counts, expected);
  }
}

// From version 17 the alarm and message counts show even with no records kept; version 16 reports
// 0 for them and start reason 2.
TEST(DataImageTealVariant, CountsShownWithoutRecordsFromVersion17) {
  DataImageSpec spec = longFormSpec(17);
  // With no records, only totalSamples says how many samples were taken.
  spec.records.clear();
  spec.totalSamples = 4;
  CDataImageParser parser(kTealVariant);
  const Image image = buildDataImage(spec).bytes;
  ASSERT_EQ(parser.parse(image), kImageOk);
  BasicInfo basic;
  parser.getBasicInfo(basic);
  EXPECT_EQ(basic.alarmCount, 1);
  EXPECT_EQ(basic.messageCount, 1);
  EXPECT_NE(basic.startReason, 2);

  spec.version = 16;
  // Drops the trailing event block (0x30) before rebuilding the image as version 16.
  spec.blocks.pop_back();
  const Image v16 = buildDataImage(spec).bytes;
  ASSERT_EQ(parser.parse(v16), kImageOk);
  parser.getBasicInfo(basic);
  EXPECT_EQ(basic.alarmCount, 0);
  EXPECT_EQ(basic.startReason, 2);
}

TEST(DataImageTealVariant, PlaceholderRunsByTheColumnsChannel) {
  const Image image = buildDataImage(longFormSpec(16)).bytes;
  CDataImageParser parser(kTealVariant);
  ASSERT_EQ(parser.parse(image), kImageOk);
  // Starts with a negative eighths value so the check below shows the call wrote the time.
  ImageTime time{0, -5};
  std::uint32_t wide[3] = {0, 0, 0};
  // Column 2 yields 32-bit entries; three are asked but only two records exist, so two are written
  // and wide[2] keeps its 0.
  ASSERT_EQ(parser.getPlaceholders(2, 0, 3, &time, wide), 2);
  EXPECT_EQ(wide[0], 0x80058005u);
  EXPECT_EQ(wide[2], 0u);
  EXPECT_GE(time.eighths, 0);
  std::uint16_t narrow[1];
  // Column 1 yields a 16-bit entry for the same run.
  ASSERT_EQ(parser.getPlaceholders(1, 1, 1, &time, narrow), 1);
  EXPECT_EQ(narrow[0], 0x8005u);

  // The Lumo build has no placeholder run.
  CDataImageParser lumo(kLumoVariant);
  ASSERT_EQ(lumo.parse(image), kImageOk);
  narrow[0] = 1;
  // The Lumo build writes nothing and returns 0; narrow keeps the 1 set just before.
  EXPECT_EQ(lumo.getPlaceholders(1, 1, 1, &time, narrow), 0);
  EXPECT_EQ(narrow[0], 1u);
}

TEST(DataImageTealVariant, LumoRecordFormsFollowTheBlockType) {
  // The same image read by the Lumo build: 0x00 alarms are 28 bytes, the
  // 0x40 group block is a table.
  DataImageSpec spec = longFormSpec(16);
  DataImageAlarm a;
  a.onSample = 2;
  // Alarm onSample 2 must come back as data index 1, and an empty group table still reports 10
  // groups.
  spec.blocks = {{0x00, 1, alarmRecord(a, false)}, {0x40, 1, groupTable({})}};
  const Image image = buildDataImage(spec).bytes;
  CDataImageParser lumo(kLumoVariant);
  ASSERT_EQ(lumo.parse(image), kImageOk);
  AlarmInfo info;
  ASSERT_EQ(lumo.getAlarmInfo(0, info), kImageOk);
  EXPECT_EQ(info.longForm, 0);
  EXPECT_EQ(info.onIndex, 1);
  BasicInfo basic;
  lumo.getBasicInfo(basic);
  EXPECT_EQ(basic.groupCount, 10);
}

}  // namespace
}  // namespace qm::readers::dataimage
