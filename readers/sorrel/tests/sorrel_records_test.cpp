// Channel, group, message, batch and list records of fixed-layout files as
// the exports hand them out.
#include <gtest/gtest.h>

#include <cmath>

#include "readers/sorrel/include/DllSorrelFileAccess.h"
#include "readers/sorrel/tests/sorrel_test_files.h"
#include "testsupport/guarded_text.h"

namespace qm::readers::sorrel {
namespace {

using testsupport::GuardedText;
using testsupport::SorrelExtension;
using testsupport::SorrelFileDescription;
using test::OpenedFile;
using test::imageOf;

// Outputs of one channel query. kind and valueType default to -9, and Channel{} keeps those
// defaults, so an output the export never writes stays distinguishable.
struct Channel {
  std::int32_t status, kind = -9, valueType = -9, decimals, colour, logFlag, scaleKind, logLow, logHigh;
  double scaleLow, scaleHigh;
  std::string identifier, tag, unit;
};

// Fills every channel output in one call, then checks that the guard behind each text buffer
// survived. The tag is kept as the full buffer including its NUL padding, while the identifier and
// unit are kept as text.
Channel channelInfo(std::uint32_t h, std::int32_t index) {
  Channel c{};
  GuardedText id(SORREL_CHANNEL_ID_SIZE), tag(SORREL_TAG_SIZE), unit(SORREL_UNIT_SIZE);
  c.status = DllSorrelGetChannelInfo(h, index, &c.kind, &c.valueType, id.data(), tag.data(), unit.data(), &c.decimals,
                                     &c.scaleLow, &c.scaleHigh, &c.colour, &c.logFlag, &c.scaleKind, &c.logLow,
                                     &c.logHigh);
  EXPECT_TRUE(id.guardIntact() && tag.guardIntact() && unit.guardIntact());
  c.identifier = id.text();
  c.tag = tag.bytes();
  c.unit = unit.text();
  return c;
}

// Six channels pair a channel number with flag bits. The identifier is built as CH plus the number
// in three digits, for example 7 becomes CH007.
TEST(SorrelRecords, ChannelKindsValueTypesAndScales) {
  SorrelFileDescription d = testsupport::sorrelSample(6, 4);
  const std::int16_t numbers[] = {7, 101, 201, 50, 440, 160};
  const std::uint32_t flags[] = {0x2, 0x104, 0x108, 0x4, 0x10, 0x402};
  for (std::size_t c = 0; c < 6; ++c) {
    d.channels[c].number = numbers[c];
    d.channels[c].flags = flags[c];
  }
  // Stored scale -500..1500 with decimals 2 comes back as -5.0..15.0. Colour 0xAB112233 loses its
  // top byte and becomes 0x112233.
  d.channels[0].decimals = 2;
  d.channels[0].scaleLow = -500;
  d.channels[0].scaleHigh = 1500;
  d.channels[0].colour = 0xAB112233;
  d.channels[0].unit = "mV  ";
  // For this logarithmic channel (flags 0x402) the handed-out scale is -2..3, taken from the
  // stored logLow/logHigh. The logLow/logHigh outputs come back as -1 and 4, taken from the stored
  // scale.
  d.channels[5].logLow = -2;
  d.channels[5].logHigh = 3;
  d.channels[5].scaleLow = -1;
  d.channels[5].scaleHigh = 4;
  OpenedFile file(imageOf(d));
  ASSERT_EQ(SORREL_STATUS_OK, file.status());

  struct Expected {
    std::int32_t kind, valueType;
    const char* identifier;
  };
  // Widths 8 and 16 hand out no values: value type -1 whatever the other flags.
  const Expected expected[] = {{0, 0, "CH007"}, {1, 3, "CH101"}, {2, SORREL_VALUE_TYPE_NONE, "CH201"},
                               {0, 1, "CH050"}, {2, SORREL_VALUE_TYPE_NONE, "CH440"}, {1, 0, "CH160"}};
  for (std::size_t c = 0; c < 6; ++c) {
    SCOPED_TRACE(c);
    const Channel ch = channelInfo(file.handle(), static_cast<std::int32_t>(c));
    EXPECT_EQ(SORREL_STATUS_OK, ch.status);
    EXPECT_EQ(expected[c].kind, ch.kind);
    EXPECT_EQ(expected[c].valueType, ch.valueType);
    EXPECT_EQ(expected[c].identifier, ch.identifier);
  }
  const Channel linear = channelInfo(file.handle(), 0);
  EXPECT_DOUBLE_EQ(-5.0, linear.scaleLow);
  EXPECT_DOUBLE_EQ(15.0, linear.scaleHigh);
  EXPECT_EQ(0x112233, linear.colour);
  EXPECT_EQ("mV", linear.unit);  // trailing blanks removed
  // The tag is compared byte for byte: four letters followed by 20 NULs of padding.
  EXPECT_EQ(std::string("TAG1") + std::string(20, '\0'), linear.tag);
  EXPECT_EQ(0, linear.logFlag);
  // scaleKind is 1 for the linear channel and 3 for the logarithmic one below.
  EXPECT_EQ(1, linear.scaleKind);
  EXPECT_EQ(0, linear.logLow);
  const Channel log = channelInfo(file.handle(), 5);
  EXPECT_DOUBLE_EQ(-2.0, log.scaleLow);
  EXPECT_DOUBLE_EQ(3.0, log.scaleHigh);
  EXPECT_EQ(1, log.logFlag);
  EXPECT_EQ(3, log.scaleKind);
  EXPECT_EQ(-1, log.logLow);
  EXPECT_EQ(4, log.logHigh);

  std::int32_t total, measured, math, external;
  EXPECT_EQ(SORREL_STATUS_OK, DllSorrelGetChannelNumInfo(file.handle(), &total, &measured, &math, &external));
  EXPECT_EQ(6, total);
  // Only the channel numbered 7 counts as measured. Kind 1 (101, 160) and kind 2 (201, 440) make
  // up the math and external counts, 2 each.
  EXPECT_EQ(1, measured);  // 50 is outside every range
  EXPECT_EQ(2, math);
  EXPECT_EQ(2, external);
  // Index 6 equals the channel count and -1 lies below zero; both answer NOT_FOUND.
  EXPECT_EQ(SORREL_STATUS_NOT_FOUND, channelInfo(file.handle(), 6).status);
  EXPECT_EQ(SORREL_STATUS_NOT_FOUND, channelInfo(file.handle(), -1).status);
}

// Outputs of one group slot query. The -7 defaults show which outputs an empty slot leaves
// untouched.
struct Slot {
  std::int32_t status, channel = -7, one = -7, rawLow, rawHigh, shown1 = -7, shown2 = -7, colour, display, log;
  double low, high, mark1 = -7, mark2 = -7;
};

Slot slotInfo(std::uint32_t h, std::int32_t group, std::int32_t slot) {
  Slot s{};
  s.one = s.shown1 = s.shown2 = -7;
  s.mark1 = s.mark2 = -7;
  s.status = DllSorrelGetGroupChInfo(h, group, slot, &s.channel, &s.one, &s.low, &s.high, &s.rawLow, &s.rawHigh,
                                     &s.shown1, &s.shown2, &s.mark1, &s.mark2, &s.colour, &s.display, &s.log);
  return s;
}

// The slot table holds channel numbers. Slot 0 (number 1) resolves to channel index 0, slot 4
// (number 2) to index 1, and slot 5 (number 3) to index 2.
TEST(SorrelRecords, GroupSlotsAndMarks) {
  SorrelFileDescription d = testsupport::sorrelSample(3, 4);
  d.channels[1].flags = 0x402;  // logarithmic, exponents 0 to 2
  d.channels[1].scaleLow = 0;
  d.channels[1].scaleHigh = 2;
  // Raw span 10..10 is empty, so slot 5 below shows mark 0 and value 0.
  d.channels[2].rawLow = d.channels[2].rawHigh = 10;
  d.channels[0].displayFlag = 0;
  testsupport::SorrelGroup g = d.groups[0];
  g.slots = {1, -1, 99, 600, 2, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1};
  g.marks = {{{1, 50}, {1, 150}, {0, 50}, {1, 10}}};
  // An invalid group whose name, count and slot still carry data, to show what GetGroupInfo hands
  // out for it.
  testsupport::SorrelGroup unused;
  unused.valid = 0;
  unused.number = 9;
  unused.name = "unused";
  unused.slots[0] = 1;
  d.groups = {g, unused};
  OpenedFile file(imageOf(d));
  ASSERT_EQ(SORREL_STATUS_OK, file.status());
  const std::uint32_t h = file.handle();

  const Slot linear = slotInfo(h, 0, 0);
  EXPECT_EQ(SORREL_STATUS_OK, linear.status);
  EXPECT_EQ(0, linear.channel);
  EXPECT_EQ(1, linear.one);
  EXPECT_DOUBLE_EQ(0.0, linear.low);
  EXPECT_DOUBLE_EQ(100.0, linear.high);
  EXPECT_EQ(0, linear.rawLow);
  EXPECT_EQ(100, linear.rawHigh);
  EXPECT_EQ(1, linear.shown1);
  EXPECT_DOUBLE_EQ(50.0, linear.mark1);  // 0.1 x (50 x 1000 / 100)
  // Mark 150 lies beyond raw span 0..100, so it is reported as not shown and its value as 0.
  EXPECT_EQ(0, linear.shown2);            // outside the raw span
  EXPECT_DOUBLE_EQ(0.0, linear.mark2);
  EXPECT_EQ(0, linear.display);
  EXPECT_EQ(0, linear.log);

  const Slot log = slotInfo(h, 0, 4);
  EXPECT_EQ(1, log.channel);
  EXPECT_DOUBLE_EQ(1.0, log.low);
  EXPECT_DOUBLE_EQ(100.0, log.high);
  // With exponents 0..2, a mark at 50 of the raw span 0..100 gives 10^1 = 10.
  EXPECT_DOUBLE_EQ(10.0, log.mark1);  // 10^((0 x 50 + 2 x 50) / 100)
  EXPECT_EQ(1, log.log);

  const Slot emptySpan = slotInfo(h, 0, 5);
  EXPECT_EQ(2, emptySpan.channel);
  EXPECT_EQ(0, emptySpan.shown1);
  EXPECT_DOUBLE_EQ(0.0, emptySpan.mark1);

  // All three slots answer OK with channel -1, and they leave every other output at its -7
  // sentinel.
  for (std::int32_t slot : {1, 2, 3}) {  // empty, not in the table, outside the channel numbers
    SCOPED_TRACE(slot);
    const Slot none = slotInfo(h, 0, slot);
    EXPECT_EQ(SORREL_STATUS_OK, none.status);
    EXPECT_EQ(-1, none.channel);
    EXPECT_EQ(-7, none.one);
    EXPECT_DOUBLE_EQ(-7.0, none.mark1);
  }
  // Group 2 equals the group count and slot 16 equals the slot count; both answer NOT_FOUND.
  EXPECT_EQ(SORREL_STATUS_NOT_FOUND, slotInfo(h, 2, 0).status);
  EXPECT_EQ(SORREL_STATUS_NOT_FOUND, slotInfo(h, 0, 16).status);

  GuardedText name(SORREL_GROUP_NAME_SIZE);
  std::int32_t count = -7, number = -7, valid = -7;
  EXPECT_EQ(SORREL_STATUS_OK, DllSorrelGetGroupInfo(h, 0, name.data(), &count, &number, &valid));
  EXPECT_EQ("Group 1", name.text());
  // Count 6 is the number of slots not holding -1: slots 0, 2, 3, 4, 5 and 15.
  EXPECT_EQ(6, count);
  EXPECT_EQ(1, valid);
  GuardedText untouched(SORREL_GROUP_NAME_SIZE);
  EXPECT_EQ(SORREL_STATUS_OK, DllSorrelGetGroupInfo(h, 1, untouched.data(), &count, &number, &valid));
  // The invalid group's name buffer stays at its fill bytes. The group still reports count 0,
  // number 9 and valid 0.
  EXPECT_EQ(std::string(SORREL_GROUP_NAME_SIZE, '#'), untouched.bytes());
  EXPECT_EQ(0, count);
  EXPECT_EQ(9, number);
  EXPECT_EQ(0, valid);
  EXPECT_EQ(SORREL_STATUS_NOT_FOUND, DllSorrelGetGroupInfo(h, 2, name.data(), &count, &number, &valid));
  std::int32_t groups, slots;
  EXPECT_EQ(SORREL_STATUS_OK, DllSorrelGetGroupNumInfo(h, &groups, &slots));
  EXPECT_EQ(2, groups);
  EXPECT_EQ(16, slots);
}

// Message positions are sample numbers less the first sample, so sample 103 gives position 3.
TEST(SorrelRecords, MessagesWithPositionsTimesAndGroupMasks) {
  SorrelFileDescription d = testsupport::sorrelSample(2, 12);  // samples 100 to 111, last at 1700000000.250
  d.groups.push_back(d.groups[0]);
  testsupport::SorrelMessage every, some;
  every.sample = 103;
  every.groupMask = 0x3;
  every.time.seconds = 1600000000;
  every.time.value = 1500;  // milliseconds above 999 carry into the seconds
  every.number = 4;
  every.entryKind = -2;
  every.text = "first";
  every.user = "operator";
  // Unit 1 with value 3 is read as whole seconds: 1600000000 + 3 gives 1600000003.000.
  some = every;
  some.groupMask = 0x2;
  some.time.unit = 1;
  some.time.value = 3;
  testsupport::SorrelMessage before = every;
  before.time.seconds = 0;
  before.time.value = -250;  // milliseconds below 0 borrow from the seconds, even before 1970
  d.messages = {every, some, before};
  // The spare slots do not add to the message count, which stays 3.
  d.spareMessageSlots = 3;
  OpenedFile file(imageOf(d));
  ASSERT_EQ(SORREL_STATUS_OK, file.status());
  const std::uint32_t h = file.handle();
  std::int32_t count = 0;
  EXPECT_EQ(SORREL_STATUS_OK, DllSorrelGetMessageNum(h, &count));
  EXPECT_EQ(3, count);

  std::int32_t position, number, kind, mask[2], s1, ms1, s2, ms2;
  GuardedText user(SORREL_USER_SIZE), text(SORREL_MESSAGE_TEXT_SIZE);
  ASSERT_EQ(SORREL_STATUS_OK, DllSorrelGetMessage(h, 0, &position, user.data(), &number, text.data(), &kind, mask,
                                                  &s1, &ms1, &s2, &ms2));
  EXPECT_EQ(3, position);
  EXPECT_EQ("operator", user.text());
  EXPECT_EQ("first", text.text());
  EXPECT_EQ(4, number);
  EXPECT_EQ(-2, kind);
  // A mask covering both groups comes back as -1 in both words. Mask 0x2 comes back below as 2
  // then 0.
  EXPECT_EQ(-1, mask[0]);
  EXPECT_EQ(-1, mask[1]);
  // Samples 111 - 103 = 8, times 500 ms, is 4 s before 1700000000.250, giving 1699999996.250.
  EXPECT_EQ(1699999996, s1);  // 8 samples of 500 ms before the last
  EXPECT_EQ(250, ms1);
  EXPECT_EQ(1600000001, s2);
  EXPECT_EQ(500, ms2);
  ASSERT_EQ(SORREL_STATUS_OK, DllSorrelGetMessage(h, 1, &position, user.data(), &number, text.data(), &kind, mask,
                                                  &s1, &ms1, &s2, &ms2));
  EXPECT_EQ(2, mask[0]);
  EXPECT_EQ(0, mask[1]);
  EXPECT_EQ(1600000003, s2);
  EXPECT_EQ(0, ms2);
  // Null outputs are accepted; only the second time pair is requested.
  ASSERT_EQ(SORREL_STATUS_OK, DllSorrelGetMessage(h, 2, &position, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                  nullptr, nullptr, &s2, &ms2));
  // Value -250 borrows from second 0, giving -1 s plus 750 ms.
  EXPECT_EQ(-1, s2);
  EXPECT_EQ(750, ms2);
  position = -7;
  EXPECT_EQ(SORREL_STATUS_NOT_FOUND, DllSorrelGetMessage(h, 3, &position, user.data(), &number, text.data(), &kind,
                                                         mask, &s1, &ms1, &s2, &ms2));
  // A failing query leaves its outputs untouched.
  EXPECT_EQ(-7, position);
}

// A non-zero present field (5 here) comes back as 1.
TEST(SorrelRecords, BatchRecordDescriptionsAndComments) {
  SorrelFileDescription d = testsupport::sorrelSample(2, 4);
  d.batch.present = 5;
  d.batch.startKind = -1;
  d.batch.stopKind = 2;
  d.batch.startUser = "starter";
  d.batch.name = "batch name";
  d.batch.number = 123456;
  d.batch.field66 = -3;
  for (std::size_t i = 0; i < 8; ++i) d.batch.descriptions[i] = {"title" + std::to_string(i), "text" + std::to_string(i)};
  d.batch.comments[2].time.seconds = 1650000000;
  d.batch.comments[2].time.value = 20;
  d.batch.comments[2].user = "commenter";
  d.batch.comments[2].text = "a comment";
  SorrelExtension table;
  table.type = SorrelExtension::Type::Descriptions;
  // Three table rows make the description count 3.
  table.columnWidths = {30, 40, 8};  // wider than the record's fields, and odd
  table.rows = {{std::string(30, 'T'), std::string(40, 'X'), "x"}, {"row 1", "text 1"}, {"row 2", "text 2"}};
  d.extensions = {table};
  OpenedFile file(imageOf(d));
  ASSERT_EQ(SORREL_STATUS_OK, file.status());
  const std::uint32_t h = file.handle();

  EXPECT_EQ(3, DllSorrelGetBatchDescriptionNum(h));
  GuardedText title(SORREL_DESCRIPTION_TITLE_SIZE), text(SORREL_DESCRIPTION_TEXT_SIZE);
  EXPECT_EQ(SORREL_STATUS_OK, DllSorrelGetBatchDescription(h, 0, title.data(), text.data()));
  // The 30-character title and 40-character text are cut to 24 and 32 bytes, and the guards behind
  // the buffers stay intact.
  EXPECT_EQ(std::string(24, 'T'), title.bytes());
  EXPECT_EQ(std::string(32, 'X'), text.bytes());
  EXPECT_TRUE(title.guardIntact() && text.guardIntact());
  EXPECT_EQ(SORREL_STATUS_OK, DllSorrelGetBatchDescription(h, 2, title.data(), text.data()));
  EXPECT_EQ("row 2", title.text());
  // Index 7 lies beyond the three table rows yet still answers, with the record's eighth
  // description.
  EXPECT_EQ(SORREL_STATUS_OK, DllSorrelGetBatchDescription(h, 7, title.data(), text.data()));
  EXPECT_EQ("title7", title.text());
  EXPECT_EQ("text7", text.text());
  // Index 8 and index -1 both answer NO_FILE rather than NOT_FOUND.
  EXPECT_EQ(SORREL_STATUS_NO_FILE, DllSorrelGetBatchDescription(h, 8, title.data(), text.data()));
  EXPECT_EQ(SORREL_STATUS_NO_FILE, DllSorrelGetBatchDescription(h, -1, title.data(), text.data()));

  std::int32_t start, stop, present, number, field66;
  GuardedText startUser(SORREL_USER_SIZE), stopUser(SORREL_USER_SIZE), name(SORREL_BATCH_NAME_SIZE);
  EXPECT_EQ(SORREL_STATUS_OK, DllSorrelGetBatchInfo(h, &start, &stop, startUser.data(), stopUser.data(), &present));
  EXPECT_EQ(-1, start);
  EXPECT_EQ(2, stop);
  EXPECT_EQ(1, present);
  EXPECT_EQ("starter", startUser.text());
  EXPECT_EQ(SORREL_STATUS_OK, DllSorrelGetBatchNames(h, name.data(), &number, &field66));
  EXPECT_EQ("batch name", name.text());
  EXPECT_EQ(123456, number);
  EXPECT_EQ(-3, field66);

  std::int32_t seconds, ms;
  GuardedText user(SORREL_USER_SIZE), comment(SORREL_COMMENT_TEXT_SIZE);
  EXPECT_EQ(SORREL_STATUS_OK, DllSorrelGetBatchComment(h, 2, &seconds, &ms, user.data(), comment.data()));
  EXPECT_EQ(1650000000, seconds);
  EXPECT_EQ(20, ms);
  EXPECT_EQ("commenter", user.text());
  EXPECT_EQ("a comment", comment.text());
  // Comment index 3 answers NO_FILE.
  EXPECT_EQ(SORREL_STATUS_NO_FILE, DllSorrelGetBatchComment(h, 3, &seconds, &ms, user.data(), comment.data()));
}

// The batch is left absent here, and the comment time is not converted.
TEST(SorrelRecords, CommentTimesOfAnAbsentBatchAreHandedOutAsStored) {
  SorrelFileDescription d = testsupport::sorrelSample(2, 4);
  d.batch.comments[0].time.seconds = 1650000000;
  d.batch.comments[0].time.unit = 1;
  d.batch.comments[0].time.value = 2;
  OpenedFile file(imageOf(d));
  std::int32_t seconds, ms;
  ASSERT_EQ(SORREL_STATUS_OK, DllSorrelGetBatchComment(file.handle(), 0, &seconds, &ms, nullptr, nullptr));
  EXPECT_EQ(1650000000, seconds);
  // 1 | (2 << 16) is 131073: the unit word in the low half and the value word in the high half.
  EXPECT_EQ(1 | (2 << 16), ms);  // unit and value words as they lie
}

// Each text is filled to or beyond its stored width to show where the exports cut it.
TEST(SorrelRecords, FullWidthTextsComeBackWholeAndNeverLonger) {
  SorrelFileDescription d = testsupport::sorrelSample(1, 4);
  d.serial = std::string(24, 'S');
  d.fileMessage = std::string(72, 'F');
  d.channels[0].tag = std::string(24, 'G');
  d.channels[0].unit = std::string(8, 'U');
  d.groups[0].name = std::string(24, 'N');
  SorrelExtension host;
  host.type = SorrelExtension::Type::HostNames;
  host.hostNames = {std::string(40, 'H')};
  SorrelExtension tags;
  tags.type = SorrelExtension::Type::TagList;
  tags.entryLength = 48;
  tags.tags = {{0, 1, std::string(40, 'L')}};
  d.extensions = {host, tags};
  OpenedFile file(imageOf(d));
  ASSERT_EQ(SORREL_STATUS_OK, file.status());
  const std::uint32_t h = file.handle();

  GuardedText serial(SORREL_SERIAL_SIZE), model(SORREL_MODEL_SIZE), message(SORREL_FILE_MESSAGE_SIZE);
  ASSERT_EQ(SORREL_STATUS_OK, DllSorrelGetCnctInfo(h, serial.data(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  ASSERT_EQ(SORREL_STATUS_OK,
            DllSorrelGetCommonInfo(h, model.data(), nullptr, nullptr, nullptr, nullptr, message.data(), nullptr, nullptr));
  GuardedText hostName(SORREL_HOST_NAME_SIZE), tag(SORREL_TAG_LIST_TEXT_SIZE), group(SORREL_GROUP_NAME_SIZE);
  ASSERT_EQ(SORREL_STATUS_OK, DllSorrelGetHostName(h, hostName.data()));
  ASSERT_EQ(SORREL_STATUS_OK, DllSorrelGetTag(h, 0, tag.data()));
  ASSERT_EQ(SORREL_STATUS_OK, DllSorrelGetGroupInfo(h, 0, group.data(), nullptr, nullptr, nullptr));
  const Channel ch = channelInfo(h, 0);

  EXPECT_EQ(std::string(24, 'S'), serial.bytes());
  EXPECT_EQ(std::string(72, 'F'), message.bytes());
  // The 40-character host name comes back as 33 bytes. The 40-character tag list text with entry
  // length 48 comes back as 25 bytes.
  EXPECT_EQ(std::string(33, 'H'), hostName.bytes());
  EXPECT_EQ(std::string(25, 'L'), tag.bytes());
  EXPECT_EQ(std::string(24, 'N'), group.bytes());
  EXPECT_EQ(std::string(24, 'G'), ch.tag);
  // The model is not overridden, so the sample's default model name is reported.
  EXPECT_EQ("Vel2000", model.text());
  for (const GuardedText* t : {&serial, &model, &message, &hostName, &tag, &group}) EXPECT_TRUE(t->guardIntact());
}

TEST(SorrelRecords, ConnectionValuesAndModels) {
  struct Case {
    std::uint32_t modelWord;
    const char* model;
    std::int32_t deviceHigh;
  };
  // 0x41 and 0x10041 share the device byte 0xE, but only the one with a non-zero upper half names
  // a model. 0x10099 gives neither a model name nor a device byte.
  const Case cases[] = {{0x10021, "Vel1000", 0xA}, {0x200022, "Vel2000", 0xB}, {0x10031, "Nimb1000", 0xC},
                        {0x10032, "Nimb2000", 0xD}, {0x10041, "Vel364", 0xE}, {0x41, "Unknown", 0xE},
                        {0x10099, "Unknown", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    SorrelFileDescription d = testsupport::sorrelSample(1, 10);
    d.modelWord = c.modelWord;
    d.kind = testsupport::SorrelFileKind::Event;
    OpenedFile file(imageOf(d));
    ASSERT_EQ(SORREL_STATUS_OK, file.status());
    GuardedText model(SORREL_MODEL_SIZE);
    std::int32_t device = 0, first[2], last[2], s0, ms0, s1, ms1, w60, start, divide, words[4], w40;
    ASSERT_EQ(SORREL_STATUS_OK, DllSorrelGetCnctInfo(file.handle(), nullptr, first, last, &s0, &ms0, &s1, &ms1,
                                                     &device, &w60, &start, &divide, words, &w40));
    DllSorrelGetCommonInfo(file.handle(), model.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(c.model, model.text());
    // For example, Vel1000 gives (0xA << 24) | 0x10000 | 1, which is 0x0A010001.
    EXPECT_EQ((c.deviceHigh << 24) | 0x10000 | 1, device);
    EXPECT_EQ(100, first[0]);
    EXPECT_EQ(0, first[1]);
    EXPECT_EQ(109, last[0]);
    // Ten samples end at 109. Nine steps of 500 ms before 1700000000.250 give 1699999995.750.
    EXPECT_EQ(1699999995, s0);  // 9 x 500 ms before the last sample
    EXPECT_EQ(750, ms0);
    EXPECT_EQ(1700000000, s1);
    EXPECT_EQ(250, ms1);
    EXPECT_EQ(60, w60);
    EXPECT_EQ(1, start);
    EXPECT_EQ(2, divide);
    EXPECT_EQ(0x01020304, words[0]);
    EXPECT_EQ(0x07080506, words[1]);
    EXPECT_EQ(40, w40);
  }
}

// Channels 0 and 2 share number 5. Both the group slot and the alarm resolve to the first record.
TEST(SorrelRecords, ADuplicateChannelNumberFindsTheFirstRecord) {
  SorrelFileDescription d = testsupport::sorrelSample(3, 6);
  d.channels[0].number = d.channels[2].number = 5;
  d.groups[0].slots[0] = 5;
  testsupport::SorrelAlarm on;
  on.channel = 5;
  on.sample = 102;
  d.alarms = {on};
  OpenedFile file(imageOf(d));
  ASSERT_EQ(SORREL_STATUS_OK, file.status());
  EXPECT_EQ(0, slotInfo(file.handle(), 0, 0).channel);
  std::int32_t channel = -7;
  ASSERT_EQ(SORREL_STATUS_OK, DllSorrelGetAlarmEventData(file.handle(), 0, &channel, nullptr, nullptr, nullptr,
                                                         nullptr, nullptr, nullptr));
  EXPECT_EQ(0, channel);
  std::uint8_t first[6], third[6];
  DllSorrelGetAlarmData(file.handle(), 0, 0, 6, first);
  DllSorrelGetAlarmData(file.handle(), 2, 0, 6, third);
  // Sample 102 is offset 2, so only channel 0 sees the alarm there.
  EXPECT_EQ(1, first[2]);
  EXPECT_EQ(0, third[2]);
}

// Time forms 1 and 2 must give identical first and last times. The last time's seconds is
// 1700000000.
TEST(SorrelRecords, AnyNonZeroTimeFormIsTheSecondsForm) {
  std::int32_t expected[4] = {}, actual[4] = {};
  for (std::uint16_t timeForm : {1, 2}) {
    SorrelFileDescription d = testsupport::sorrelSample(1, 6);
    d.timeForm = timeForm;
    OpenedFile file(imageOf(d));
    ASSERT_EQ(SORREL_STATUS_OK, file.status());
    std::int32_t* out = timeForm == 1 ? expected : actual;
    ASSERT_EQ(SORREL_STATUS_OK, DllSorrelGetCnctInfo(file.handle(), nullptr, nullptr, nullptr, &out[0], &out[1],
                                                     &out[2], &out[3], nullptr, nullptr, nullptr, nullptr, nullptr,
                                                     nullptr));
  }
  EXPECT_EQ(std::vector<std::int32_t>(expected, expected + 4), std::vector<std::int32_t>(actual, actual + 4));
  EXPECT_EQ(1700000000, actual[2]);
}

}  // namespace
}  // namespace qm::readers::sorrel
