// Header, batch, channel, alarm and message records of both layouts,
// read through the front library.
#include <gtest/gtest.h>

#include <array>

#include "readers/vel/front/include/DllVelFileAccess32.h"
#include "readers/vel/tests/vel_front_calls.h"
#include "readers/vel/tests/vel_sample_files.h"
#include "testsupport/damage.h"
#include "testsupport/guarded_text.h"
#include "testsupport/temp_dir.h"

namespace qm::readers::vel {
namespace {

using testsupport::GuardedText;
using testsupport::VelFileDescription;
using testsupport::VelFileKind;

// Sentinel for outputs that a call must leave unwritten.
constexpr int32_t kUntouched = 0x5A5A5A5A;

// Each recording is built into an image, written to a fresh file and opened through the front
// library. Every handle is closed in TearDown.
class VelRecords : public testing::Test {
 protected:
  uint32_t open(const VelFileDescription& recording) {
    return openImage(testsupport::buildVelFile(recording).bytes);
  }
  uint32_t openImage(const testsupport::Image& image) {
    // The name is taken from the handle count before the push, so files are numbered file0, file1,
    // and so on, and never collide within a test.
    const auto path = dir_ / ("file" + std::to_string(handles_.size()) + ".vds");
    testsupport::writeImage(path, image);
    uint32_t handle = 0;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_EQ(VEL_STATUS_OK, DllVelopenReadFile(path.c_str(), &handle));
    // The handle is recorded even if the open fails, so TearDown closes whatever was returned.
    handles_.push_back(handle);
    return handle;
  }
  // Closing a handle the test has already closed is allowed, as the open tests show closes of
  // stale handles return OK.
  void TearDown() override {
    for (uint32_t h : handles_) DllVelcloseReadFile(h);
  }

  testsupport::TempDir dir_;
  std::vector<uint32_t> handles_;
};

TEST_F(VelRecords, InfoOfAStandardFile) {
  // The expected values below come from the standardDisplay sample: three channels, ten records
  // kept and four alarms.
  const test::Info i = test::info(open(test::standardDisplay()));
  ASSERT_EQ(VEL_STATUS_OK, i.status);
  // Channels 0 and 2 are measuring channels and channel 1 is the math channel, as
  // ChannelsOfAStandardFile confirms.
  EXPECT_EQ(2, i.measuring);
  EXPECT_EQ(1, i.math);
  EXPECT_EQ(10, i.records);
  EXPECT_EQ(1, i.one);
  EXPECT_EQ(2, i.intervalSeconds);
  EXPECT_EQ(0, i.intervalEighths);
  EXPECT_EQ(3, i.triggerPosition);
  EXPECT_EQ(test::kTriggerSeconds, i.triggerSeconds);
  EXPECT_EQ(test::kTriggerEighths, i.triggerEighths);
  EXPECT_EQ(1, i.alarmsPresent);
  EXPECT_EQ(4, i.four);
  EXPECT_EQ(2, i.messageCount);
  EXPECT_EQ("Nimb100", i.model);
  EXPECT_EQ(VEL_CRC_MATCH, i.crcStatus);
  EXPECT_EQ(4, i.alarmCount);
  // The standard layout has no external channels and reports -1 for them.
  EXPECT_EQ(-1, i.external);
}

TEST_F(VelRecords, InfoOfAnExtendedFile) {
  // The extended sample has five channels: one external, three measuring and one math.
  const test::Info i = test::info(open(test::extendedFile(VelFileKind::Event)));
  ASSERT_EQ(VEL_STATUS_OK, i.status);
  EXPECT_EQ(3, i.measuring);  // 99, and 300 and -3, which lie outside the map
  EXPECT_EQ(1, i.math);
  EXPECT_EQ(1, i.external);  // 150
  EXPECT_EQ(0, i.intervalSeconds);
  EXPECT_EQ(4, i.intervalEighths);  // 500 ms
  EXPECT_EQ("Brisk100", i.model);
  EXPECT_EQ(3, i.alarmCount);
  EXPECT_EQ(2, i.messageCount);
}

// Each model code byte maps to its own model text.
TEST_F(VelRecords, ModelTexts) {
  const struct {
    std::uint8_t code;
    const char* expected;
  } cases[] = {{0x00, "Vel100"}, {0x01, "Vel200"}, {0x10, "Nimb100"}, {0x11, "Nimb200"}, {0x40, "Brisk100"}};
  for (const auto& c : cases) {
    auto recording = test::standardDisplay();
    // Only the model byte differs between files; every file gets a new handle.
    recording.model = c.code;
    EXPECT_EQ(c.expected, test::info(open(recording)).model);
  }
}

// Info2 of the standard sample, including every batch text.
TEST_F(VelRecords, Info2OfAStandardFileWithBatchTexts) {
  const test::Info2 i = test::info2(open(test::standardDisplay()));
  ASSERT_EQ(VEL_STATUS_OK, i.status);
  EXPECT_EQ(VEL_TYPE_STANDARD_DISPLAY, i.type);
  EXPECT_EQ("SN-0042", i.serial);
  EXPECT_EQ(7, i.word60);
  EXPECT_EQ(1234, i.word64);
  EXPECT_EQ(25, i.totalWritten);
  EXPECT_EQ(-5, i.word10);
  EXPECT_EQ("Line 3\xB0 test", i.fileMessage);  // the caret is the degree sign
  EXPECT_EQ(1, i.timeChange);
  EXPECT_EQ(3, i.startCondition);
  EXPECT_EQ(-2, i.divideCondition);
  EXPECT_EQ(1, i.batchPresent);
  EXPECT_EQ(1, i.startedBy);
  EXPECT_EQ("Anna", i.startUser);
  EXPECT_EQ(-1, i.stoppedBy);
  EXPECT_EQ("Ben", i.stopUser);  // trailing blanks removed
  EXPECT_EQ(1, i.batchTextsPresent);
  EXPECT_EQ("Sterilise", i.application);
  EXPECT_EQ("Carla", i.supervisor);
  EXPECT_EQ("Dirk", i.manager);
  EXPECT_EQ("B-17", i.batchName);
  EXPECT_EQ(17, i.batchNumber);
  EXPECT_EQ("Eve", i.commentUser);
  // The comment time is one day minus 3.5 hours after the trigger: 86400 - 10800 - 1800 = 73800
  // seconds later.
  EXPECT_EQ(test::kTriggerSeconds + 86400 - 3 * 3600 - 1800, i.commentSeconds);
  EXPECT_EQ(7, i.commentEighths);
  EXPECT_EQ("First comment", i.comment1);
  // An empty stored comment comes back as an empty string.
  EXPECT_EQ("", i.comment2);
  EXPECT_EQ("Third \xB0 comment", i.comment3);
  EXPECT_EQ(1, i.tagsUsed);
  EXPECT_EQ(2, i.handedCode);
  // The sample's second interval is 3 hours, returned as 10800 seconds.
  EXPECT_EQ(3 * 3600, i.secondInterval);
  EXPECT_EQ(0, i.zero);
}

// An extended batch without texts leaves every text empty, the batch number at -1 and the comment
// time at 0.
TEST_F(VelRecords, Info2OfAnExtendedFileWithABatchWithoutTexts) {
  const test::Info2 i = test::info2(open(test::extendedFile(VelFileKind::Display)));
  ASSERT_EQ(VEL_STATUS_OK, i.status);
  EXPECT_EQ(VEL_TYPE_EXTENDED_DISPLAY, i.type);
  EXPECT_EQ("EXT-SERIAL", i.serial);
  EXPECT_EQ(1, i.batchPresent);
  EXPECT_EQ(2, i.startedBy);
  EXPECT_EQ("Fay", i.startUser);
  EXPECT_EQ(0, i.batchTextsPresent);
  EXPECT_EQ("", i.application);
  EXPECT_EQ(-1, i.batchNumber);
  EXPECT_EQ(0, i.commentSeconds);
  EXPECT_EQ(0, i.commentEighths);
  EXPECT_EQ(0, i.tagsUsed);
  EXPECT_EQ(1, i.handedCode);
  // The second interval is two minutes, 120 seconds.
  EXPECT_EQ(2 * 60, i.secondInterval);
}

TEST_F(VelRecords, BatchPresenceAndItsPlace) {
  auto afterAlarms = test::standardDisplay();
  afterAlarms.messages.clear();  // the block follows the alarm records directly
  auto absent = test::standardDisplay();
  absent.batch.reset();
  auto noCommentDay = test::standardDisplay();
  // A zero in this element of the comment time makes both the comment seconds and eighths come
  // back as 0.
  noCommentDay.batch->commentTime[2] = 0;
  auto secondIntervalUnits = test::standardDisplay();
  secondIntervalUnits.secondIntervalCount = 2;
  // Unit 4 counts 604800 seconds (a week), so a count of 2 gives 1209600 seconds.
  secondIntervalUnits.secondIntervalUnit = 4;

  const test::Info2 a = test::info2(open(afterAlarms));
  EXPECT_EQ(1, a.batchPresent);
  EXPECT_EQ("Anna", a.startUser);
  EXPECT_EQ("B-17", a.batchName);
  const test::Info2 b = test::info2(open(absent));
  EXPECT_EQ(0, b.batchPresent);
  // Without a batch block, the user fields read -1 or empty and the batch number reads -1.
  EXPECT_EQ(-1, b.startedBy);
  EXPECT_EQ(-1, b.stoppedBy);
  EXPECT_EQ("", b.startUser);
  EXPECT_EQ(-1, b.batchNumber);
  const test::Info2 c = test::info2(open(noCommentDay));
  EXPECT_EQ(0, c.commentSeconds);
  EXPECT_EQ(0, c.commentEighths);
  EXPECT_EQ(2 * 604800, test::info2(open(secondIntervalUnits)).secondInterval);
}

TEST_F(VelRecords, SectionsCountOnlyAsFarAsTheyLieInTheFile) {
  const auto built = testsupport::buildVelFile(test::standardDisplay());
  // Cut inside the second message: the four alarms stay, one message is
  // whole, the batch block is gone.
  const uint32_t cut = openImage(testsupport::truncatedAt(built.bytes, built.messagesAt + 48 + 20));
  EXPECT_EQ(4, test::info(cut).alarmCount);
  EXPECT_EQ(1, test::info(cut).messageCount);
  EXPECT_EQ(VEL_STATUS_OUT_OF_RANGE, test::message(cut, 1).status);
  EXPECT_EQ(0, test::info2(cut).batchPresent);
  // Any truncation also changes the CRC result, since the body CRC word at the end of the file is
  // cut off.
  EXPECT_EQ(VEL_CRC_MISMATCH, test::info(cut).crcStatus);

  // Alarm records are 28 bytes, so this cut lies 27 bytes into the third alarm. Two alarms stay
  // whole, and the messages lie wholly beyond the end.
  const uint32_t alarmsCut = openImage(testsupport::truncatedAt(built.bytes, built.alarmsAt + 28 * 2 + 27));
  EXPECT_EQ(2, test::info(alarmsCut).alarmCount);
  EXPECT_EQ(0, test::info(alarmsCut).messageCount);
  // Counts shrink to the whole records, and indexes past them are out of range.
  EXPECT_EQ(VEL_STATUS_OUT_OF_RANGE, test::alarm(alarmsCut, 2).status);
}

TEST_F(VelRecords, ChannelsOfAStandardFile) {
  const uint32_t h = open(test::standardDisplay());
  const test::Channel t = test::channel(h, 0);
  ASSERT_EQ(VEL_STATUS_OK, t.status);
  EXPECT_EQ(0, t.isMath);
  EXPECT_EQ(0, t.isMath2);
  EXPECT_EQ("CH01", t.name);
  EXPECT_EQ("TI101", t.tag);
  EXPECT_EQ("", t.spare);
  // The literal is split because "\xB0C" would be read as one hex escape, since C is a hex digit.
  EXPECT_EQ(
      "\xB0"
      "C",
      t.unit);
  EXPECT_EQ(1, t.decimals);
  EXPECT_DOUBLE_EQ(-10.0, t.scaleLow);
  EXPECT_DOUBLE_EQ(100.0, t.scaleHigh);
  EXPECT_EQ(0x00FF0000, t.colour);  // blue
  EXPECT_EQ(0, t.logScale);
  EXPECT_EQ(0, t.scaleType);
  EXPECT_EQ(0, t.logLow);

  const test::Channel f = test::channel(h, 1);
  EXPECT_EQ(1, f.isMath);
  EXPECT_EQ(1, f.isMath2);
  EXPECT_EQ("CH31", f.name);
  EXPECT_DOUBLE_EQ(500.0, f.scaleHigh);

  // A logarithmic channel hands out its stored ends and its exponents.
  const test::Channel p = test::channel(h, 2);
  EXPECT_EQ("CH06", p.name);
  EXPECT_DOUBLE_EQ(1.0, p.scaleLow);
  EXPECT_DOUBLE_EQ(1000.0, p.scaleHigh);
  EXPECT_EQ(1, p.logScale);
  EXPECT_EQ(3, p.scaleType);
  EXPECT_EQ(-2, p.logLow);
  EXPECT_EQ(3, p.logHigh);
  EXPECT_EQ(0x00800080, p.colour);  // purple

  // With three channels, both -1 and 3 lie outside the table.
  for (int32_t index : {-1, 3}) EXPECT_EQ(VEL_STATUS_OUT_OF_RANGE, test::channel(h, index).status) << index;
}

TEST_F(VelRecords, ChannelsOfAnExtendedFile) {
  auto recording = test::extendedFile(VelFileKind::Event);
  // Both values are set in the file, but the reader does not return them as stored (see the next
  // lines).
  recording.channels[0].tag = "hidden";
  recording.channels[0].unit = "^C";
  const uint32_t h = open(recording);
  const test::Channel external = test::channel(h, 0);
  EXPECT_EQ("CH151", external.name);
  EXPECT_EQ("", external.tag);  // the file says its channels carry no tags
  // The extended library knows only Japanese: on an English system the
  // caret becomes a blank.
  EXPECT_EQ(" C", external.unit);
  EXPECT_EQ("CH270", test::channel(h, 2).name);
  EXPECT_EQ("CH301", test::channel(h, 3).name);
  // Names print the stored number plus one, so channel -3 becomes CH-2 and 300 becomes CH301.
  EXPECT_EQ("CH-2", test::channel(h, 4).name);
  // Five channels exist, so index 5 is the first out of range.
  EXPECT_EQ(VEL_STATUS_OUT_OF_RANGE, test::channel(h, 5).status);
}

// Each text is filled to the full length of its published buffer. GuardedText places guard bytes
// behind each buffer, and those guards are checked at the end so any write past a size is caught.
TEST_F(VelRecords, TextsFillTheirPublishedSizesAndNothingBehind) {
  auto recording = test::standardDisplay();
  recording.serial = "SERIAL-SIXTEEN-X";
  recording.fileMessage = std::string(32, 'M');
  recording.channels[0].tag = "SIXTEEN-CHAR-TAG";
  recording.channels[0].unit = "UNIT-6";
  recording.channels[1].number = 32766;  // "CH32767" is one byte too long
  recording.messages[0].text = std::string(16, 'T');
  recording.messages[0].user = std::string(16, 'U');
  recording.batch->comments[0] = std::string(32, 'C');
  recording.groups[0].name = std::string(16, 'G');
  const uint32_t h = open(recording);

  GuardedText serial(VEL_SERIAL_SIZE), message(VEL_FILE_MESSAGE_SIZE), comment(VEL_COMMENT_SIZE);
  GuardedText model(VEL_MODEL_SIZE);
  ASSERT_EQ(VEL_STATUS_OK,
            DllVelgetInfo2File(h, nullptr, serial.data(), nullptr, nullptr, nullptr, nullptr, message.data(),
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               comment.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ("SERIAL-SIXTEEN-X", serial.text());
  EXPECT_EQ(std::string(32, 'M'), message.text());
  EXPECT_EQ(std::string(32, 'C'), comment.text());
  auto recordingModel = recording;
  recordingModel.model = 0x40;
  // A second file with model code 0x40 checks the longest model text against its buffer.
  ASSERT_EQ(VEL_STATUS_OK, DllVelgetInfoFile(open(recordingModel), nullptr, nullptr, nullptr, nullptr, nullptr,
                                             nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                             model.data(), nullptr, nullptr, nullptr));
  EXPECT_EQ("Brisk100", model.text());

  GuardedText name(VEL_CHANNEL_NAME_SIZE), tag(VEL_TAG_SIZE), spare(VEL_SPARE_SIZE), unit(VEL_UNIT_SIZE);
  ASSERT_EQ(VEL_STATUS_OK, DllVelgetChDataInfoFile(h, 0, nullptr, nullptr, name.data(), tag.data(), spare.data(),
                                                   unit.data(), nullptr));
  EXPECT_EQ("SIXTEEN-CHAR-TAG", tag.text());
  EXPECT_EQ("UNIT-6", unit.text());
  // The seven-byte name buffer holds CH01 padded with NULs to its full size.
  EXPECT_EQ(std::string("CH01\0\0\0", 7), name.bytes());
  // An empty spare field is nine NUL bytes, not just a terminator.
  EXPECT_EQ(std::string(9, '\0'), spare.bytes());
  GuardedText longName(VEL_CHANNEL_NAME_SIZE);
  ASSERT_EQ(VEL_STATUS_OK,
            DllVelgetChDataInfoFile(h, 1, nullptr, nullptr, longName.data(), nullptr, nullptr, nullptr, nullptr));
  // Six characters plus the terminator fill the seven-byte buffer, so "CH32767" comes back as
  // "CH3276".
  EXPECT_EQ("CH3276", longName.text());

  GuardedText text(VEL_MESSAGE_TEXT_SIZE), user(VEL_USER_SIZE), group(VEL_GROUP_NAME_SIZE);
  ASSERT_EQ(VEL_STATUS_OK,
            DllVelgetEventInfoFile(h, 0, nullptr, nullptr, nullptr, text.data(), nullptr, nullptr, user.data()));
  EXPECT_EQ(std::string(16, 'T'), text.text());
  EXPECT_EQ(std::string(16, 'U'), user.text());
  ASSERT_EQ(VEL_STATUS_OK, DllVelgetGroupInfoFile(h, 0, group.data(), nullptr));
  EXPECT_EQ(std::string(16, 'G'), group.text());
  GuardedText generated(VEL_GROUP_NAME_SIZE);
  // Group names not stored in the file are generated as Group plus index + 1. Here that sum
  // exceeds the int32 maximum yet still prints as 2147483648.
  ASSERT_EQ(VEL_STATUS_OK, DllVelgetGroupInfoFile(h, 2147483647, generated.data(), nullptr));
  EXPECT_EQ("Group2147483648", generated.text());

  // Checked after every call, so a write past any buffer in the test fails here.
  for (const GuardedText* t : {&serial, &message, &comment, &model, &name, &tag, &spare, &unit, &longName, &text,
                               &user, &group, &generated}) {
    EXPECT_TRUE(t->guardIntact()) << t->bytes();
  }
}

TEST_F(VelRecords, ATextCutByTrimmedBlanksBeforeALineEndIsNulBehindItsEnd) {
  auto recording = test::standardDisplay();
  // The text stops at the line end and the blanks before it are trimmed, so "X" never appears.
  recording.channels[0].tag = "Ben  \nX";
  recording.messages[0].text = "Go \rrest";
  const uint32_t h = open(recording);

  GuardedText tag(VEL_TAG_SIZE), text(VEL_MESSAGE_TEXT_SIZE);
  ASSERT_EQ(VEL_STATUS_OK,
            DllVelgetChDataInfoFile(h, 0, nullptr, nullptr, nullptr, tag.data(), nullptr, nullptr, nullptr));
  ASSERT_EQ(VEL_STATUS_OK,
            DllVelgetEventInfoFile(h, 0, nullptr, nullptr, nullptr, text.data(), nullptr, nullptr, nullptr));
  // Whole buffers are compared, so every byte after the kept text must be NUL.
  EXPECT_EQ("Ben" + std::string(VEL_TAG_SIZE - 3, '\0'), tag.bytes());
  EXPECT_EQ("Go" + std::string(VEL_MESSAGE_TEXT_SIZE - 2, '\0'), text.bytes());
}

TEST_F(VelRecords, AlarmRecords) {
  const uint32_t h = open(test::standardDisplay());
  // 25 written, 10 kept: absolute record n is index n - 16.
  const test::Alarm high = test::alarm(h, 0);
  ASSERT_EQ(VEL_STATUS_OK, high.status);
  EXPECT_EQ(0, high.channel);
  EXPECT_EQ(0, high.level);
  EXPECT_EQ(1, high.type);
  EXPECT_EQ(2, high.onIndex);
  EXPECT_EQ(test::kTriggerSeconds - 2, high.onSeconds);
  EXPECT_EQ(3, high.onEighths);
  EXPECT_EQ(4, high.offIndex);
  EXPECT_EQ(test::kTriggerSeconds + 2, high.offSeconds);
  EXPECT_EQ(5, high.offEighths);

  // Stored record numbers of 0 and an invalid stamp.
  const test::Alarm always = test::alarm(h, 2);
  EXPECT_EQ(1, always.channel);
  EXPECT_EQ(2, always.level);
  EXPECT_EQ(3, always.type);
  EXPECT_EQ(-1, always.onIndex);
  // An invalid stamp comes back as -1 seconds and 255 eighths.
  EXPECT_EQ(-1, always.onSeconds);
  EXPECT_EQ(255, always.onEighths);
  EXPECT_EQ(-1, always.offIndex);

  const test::Alarm unknown = test::alarm(h, 3);
  EXPECT_EQ(-1, unknown.channel);  // channel 59 is not in the table
  EXPECT_EQ(1, unknown.onIndex);

  // Four alarms exist, so both -1 and 4 are out of range.
  for (int32_t index : {-1, 4}) EXPECT_EQ(VEL_STATUS_OUT_OF_RANGE, test::alarm(h, index).status) << index;
}

TEST_F(VelRecords, ExtendedAlarmRecordsHaveWideChannelNumbers) {
  const uint32_t h = open(test::extendedFile(VelFileKind::Display));
  const test::Alarm last = test::alarm(h, 0);
  EXPECT_EQ(2, last.channel);  // channel 269
  EXPECT_EQ(3, last.level);
  EXPECT_EQ(5, last.type);
  EXPECT_EQ(1, last.onIndex);
  // Wide channel numbers are looked up in the channel map; a number not in the map yields -1.
  EXPECT_EQ(-1, test::alarm(h, 1).channel);  // channel 300 lies outside the map
  EXPECT_EQ(0, test::alarm(h, 2).channel);
  // The extended sample has three alarms.
  EXPECT_EQ(VEL_STATUS_OUT_OF_RANGE, test::alarm(h, 3).status);
}

TEST_F(VelRecords, ChannelAlarmSummaries) {
  const uint32_t h = open(test::standardDisplay());
  const struct {
    int32_t channel;
    int32_t hasAlarms;
    std::array<int32_t, 4> types;
  } cases[] = {
      {0, 1, {1, 0, 0, 0}},  // the first interval of level 0 gives the type
      {1, 1, {0, 0, 3, 0}},
      {2, 0, {0, 0, 0, 0}},  // the alarm of channel 59 names no channel here
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.channel);
    // Every output is prefilled with a sentinel, and values with 1.5, so the checks below show
    // which outputs the call writes or zeroes.
    int32_t has = kUntouched, zero = kUntouched;
    std::array<int32_t, 4> types;
    types.fill(kUntouched);
    std::array<double, 4> values;
    values.fill(1.5);
    ASSERT_EQ(VEL_STATUS_OK, DllVelgetChAlarmInfoFile(h, c.channel, &has, types.data(), &zero, values.data()));
    EXPECT_EQ(c.hasAlarms, has);
    EXPECT_EQ(c.types, types);
    EXPECT_EQ(0, zero);
    // The value array is always zeroed for a channel that exists.
    EXPECT_EQ((std::array<double, 4>{}), values);
  }
  // Channel 3 is past the three-channel table, even with every output null.
  EXPECT_EQ(VEL_STATUS_OUT_OF_RANGE, DllVelgetChAlarmInfoFile(h, 3, nullptr, nullptr, nullptr, nullptr));

  // Without any listed interval there is no alarm table: the arrays stay as they were.
  auto quiet = test::standardDisplay();
  quiet.alarms = {quiet.alarms[3], quiet.alarms[0]};  // channel 59, and channel 0 at
  quiet.alarms[1].level = 4;                          // a level that does not exist
  const uint32_t q = open(quiet);
  // Alarm records are still counted when no alarm table exists.
  EXPECT_EQ(0, test::info(q).alarmsPresent);
  EXPECT_EQ(2, test::info(q).alarmCount);
  int32_t has = kUntouched, zero = kUntouched, types[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
  double values[4] = {1.5, 1.5, 1.5, 1.5};
  ASSERT_EQ(VEL_STATUS_OK, DllVelgetChAlarmInfoFile(q, 0, &has, types, &zero, values));
  EXPECT_EQ(0, has);
  EXPECT_EQ(0, zero);
  EXPECT_EQ(kUntouched, types[0]);
  // Neither the type array nor the value array is written when there is no alarm table.
  EXPECT_EQ(1.5, values[3]);
}

TEST_F(VelRecords, Messages) {
  const uint32_t h = open(test::standardDisplay());
  const test::Message newest = test::message(h, 0);
  ASSERT_EQ(VEL_STATUS_OK, newest.status);
  EXPECT_EQ(9, newest.recordIndex);  // the message at the total written is at the newest record
  EXPECT_EQ(test::kTriggerSeconds + 12, newest.seconds);
  EXPECT_EQ(6, newest.eighths);
  EXPECT_EQ("Start", newest.text);
  EXPECT_EQ(0, newest.number);
  EXPECT_EQ(2, newest.entryKind);
  EXPECT_EQ("OP1", newest.user);
  const test::Message older = test::message(h, 1);
  // The older message sits at record index 1.
  EXPECT_EQ(1, older.recordIndex);
  EXPECT_EQ("Check\xB0", older.text);
  EXPECT_EQ(1, older.number);
  EXPECT_EQ(3, older.entryKind);
  // Two messages exist, so both -1 and 2 are out of range.
  for (int32_t index : {-1, 2}) EXPECT_EQ(VEL_STATUS_OUT_OF_RANGE, test::message(h, index).status) << index;
}

// Extra directory entries before and after the regular ones test which entry of each section type
// is used.
TEST_F(VelRecords, TheLastDirectoryEntryOfATypeCountsAndOthersAreSkipped) {
  auto recording = test::extendedFile(VelFileKind::Event);
  using testsupport::VelSection;
  recording.entriesBefore = {{16, VelSection::Messages, 0, 1}};  // overridden by the regular entry
  recording.entriesAfter = {{0, VelSection::Alarms, 0, 1},       // overrides the regular entry
                            {99, VelSection::None, 0xFFFFFFF0, 0xFFFFFFFF},
                            {32, VelSection::None, 0xFFFFFF00, 1},  // a batch block outside the file
                            {48, VelSection::Groups, 0, 0xFFFFFFFF}};
  const uint32_t h = open(recording);
  const test::Info i = test::info(h);
  // The leading message entry is overridden by the regular one, which gives two messages.
  EXPECT_EQ(2, i.messageCount);
  // The trailing alarm entry wins and gives one alarm.
  EXPECT_EQ(1, i.alarmCount);
  // A batch block placed outside the file is treated as absent.
  EXPECT_EQ(0, test::info2(h).batchPresent);
  EXPECT_EQ("Line A", test::group(h, 0).name);
  // A group beyond those named in the file is given the generated name Group plus index + 1.
  EXPECT_EQ("Group24", test::group(h, 23).name);
}

}  // namespace
}  // namespace qm::readers::vel
