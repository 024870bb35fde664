// Operations of the fixed-layout reader that no export hands out: whole
// records, the four marks of a group slot, the third sample number, the
// optional channel fields, and a reader without a file.
#include <gtest/gtest.h>

#include <cstring>

#include "readers/sorrel/include/DllSorrelFileAccess.h"
#include "readers/sorrel/tests/sorrel_test_files.h"
#include "testsupport/scoped_env.h"

namespace qm::readers::sorrel {
namespace {

using testsupport::SorrelFileDescription;
using test::imageOf;
using test::openCore;

// A reader on which nothing was opened: most queries answer NO_FILE, the two counts and the two
// tag flags answer 1, and opening for edit is refused outright.
TEST(SorrelFixedReader, AReaderWithoutAFileAnswersOne) {
  CSorrelFixedFileAccess reader;
  // Both words start at 5, so the zeros expected below show that GetSampleNumberInfo really wrote
  // them.
  std::int32_t words[2] = {5, 5};
  EXPECT_EQ(SORREL_STATUS_NO_FILE, reader.GetMessageNum(words));
  EXPECT_EQ(SORREL_STATUS_NO_FILE, reader.GetHostName(nullptr));
  EXPECT_EQ(1, reader.GetBatchDescriptionNum());
  EXPECT_EQ(1, reader.GetBatchCommentNum());
  EXPECT_EQ(1, reader.GetTagExFlag());
  EXPECT_EQ(1, reader.GetTagNoExFlag());
  // Given an output buffer and no file, the sample-number query still succeeds and writes zeros.
  // Only a null buffer turns it into NO_FILE.
  EXPECT_EQ(SORREL_STATUS_OK, reader.GetSampleNumberInfo(words));
  EXPECT_EQ(0, words[0]);
  EXPECT_EQ(0, words[1]);
  EXPECT_EQ(SORREL_STATUS_NO_FILE, reader.GetSampleNumberInfo(nullptr));
  EXPECT_EQ(SORREL_STATUS_NOT_SUPPORTED, reader.OpenForEdit());
}

// The second image describes five channels, yet the reader still reports the two of the first. A
// second open returns OK without replacing the file already held.
TEST(SorrelFixedReader, ASecondOpenKeepsTheFirstFile) {
  CSorrelFixedFileAccess reader;
  ASSERT_EQ(SORREL_STATUS_OK, openCore(reader, imageOf(testsupport::sorrelSample(2, 4))));
  EXPECT_EQ(SORREL_STATUS_OK, openCore(reader, imageOf(testsupport::sorrelSample(5, 4))));
  std::int32_t total = 0;
  reader.GetChannelNumInfo(&total, nullptr, nullptr, nullptr);
  EXPECT_EQ(2, total);
}

TEST(SorrelFixedReader, WholeRecordsAndClassOnlyFields) {
  SorrelFileDescription d = testsupport::sorrelSample(2, 12);
  // As a 64-bit value this is 0xFFFFFFFEDCBA9877. The reader hands it out as two 32-bit words: the
  // low word 0xDCBA9877 first, then the high word 0xFFFFFFFE, which is -2.
  d.thirdSample = -0x123456789LL;
  d.channels[0].field40 = -40;
  d.channels[0].field6 = 6;
  // These are four {shown, value} marks for slot 0 of group 0. The second is switched off, and the
  // fourth lies above the channel's raw span.
  d.groups[0].marks = {{{1, 10}, {0, 10}, {1, 30}, {1, 101}}};
  d.batch.present = 1;
  d.batch.descriptions[3] = {std::string(24, 'T'), "text"};
  // A value of 1500 runs past one second, so the record read back carries a second over:
  // 1650000001 s and 500 ms.
  d.batch.comments[0].time.seconds = 1650000000;
  d.batch.comments[0].time.value = 1500;
  d.batch.comments[0].user = "u";
  testsupport::SorrelMessage m;
  m.sample = 105;
  m.groupMask = 0;
  m.time.seconds = 1600000000;
  m.time.value = 7;
  m.word0 = 0xAABBCCDD;
  d.messages = {m};
  CSorrelFixedFileAccess reader;
  ASSERT_EQ(SORREL_STATUS_OK, openCore(reader, imageOf(d)));

  std::int32_t third[2];
  ASSERT_EQ(SORREL_STATUS_OK, reader.GetSampleNumberInfo(third));
  EXPECT_EQ(static_cast<std::int32_t>(0xDCBA9877), third[0]);
  EXPECT_EQ(-2, third[1]);

  std::int32_t field40 = 0, field6 = 0;
  // GetChannelInfo takes a struct of fifteen output pointers. Only the last two, the fields no
  // export exposes, are asked for here.
  ASSERT_EQ(SORREL_STATUS_OK, reader.GetChannelInfo(0, {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &field40,
                                                        &field6}));
  EXPECT_EQ(-40, field40);
  EXPECT_EQ(6, field6);

  std::int32_t shown[4] = {-1, -1, -1, -1};
  double value[4] = {};
  // The first two marks come back through the shown and value pointers of the ordinary
  // group-channel struct. The extended call adds pointers for the third and fourth.
  const GroupChInfo base{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &shown[0], &shown[1], &value[0],
                         &value[1], nullptr, nullptr, nullptr};
  ASSERT_EQ(SORREL_STATUS_OK, reader.GetGroupChannelInfo(0, 0, {base, &shown[2], &shown[3], &value[2], &value[3]}));
  EXPECT_EQ(1, shown[0]);
  EXPECT_DOUBLE_EQ(10.0, value[0]);
  // The second mark was stored switched off, so its shown flag reads 0 even though a value was set
  // for it.
  EXPECT_EQ(0, shown[1]);
  EXPECT_EQ(1, shown[2]);
  EXPECT_DOUBLE_EQ(30.0, value[2]);
  EXPECT_EQ(0, shown[3]);  // above the raw span

  std::uint8_t description[kDescriptionRecordSize];
  // A description record holds a 24-byte field at its start, then a terminated text from offset
  // 24.
  ASSERT_EQ(SORREL_STATUS_OK, reader.GetBatchDescriptionData(3, description));
  EXPECT_EQ(std::string(24, 'T'), std::string(reinterpret_cast<char*>(description), 24));
  EXPECT_EQ("text", std::string(reinterpret_cast<char*>(description) + 24));

  std::uint8_t comment[kCommentRecordSize];
  ASSERT_EQ(SORREL_STATUS_OK, reader.GetBatchCommentData(0, comment));
  std::int32_t seconds, ms;
  // A comment record starts with its seconds and milliseconds words, with the user text at byte 8.
  std::memcpy(&seconds, comment, 4);
  std::memcpy(&ms, comment + 4, 4);
  EXPECT_EQ(1650000001, seconds);
  EXPECT_EQ(500, ms);
  EXPECT_EQ('u', comment[8]);

  std::uint8_t message[kMessageRecordSize];
  // The whole message record is laid out as: word0 at 0, seconds at 8, milliseconds at 12, the
  // 64-bit position at 16 and the 64-bit group mask at 24.
  ASSERT_EQ(SORREL_STATUS_OK, reader.GetMessageData(0, message, &seconds, &ms));
  std::uint32_t word0;
  std::int64_t position;
  std::uint64_t mask;
  std::memcpy(&word0, message, 4);
  std::memcpy(&seconds, message + 8, 4);
  std::memcpy(&ms, message + 12, 4);
  std::memcpy(&position, message + 16, 8);
  std::memcpy(&mask, message + 24, 8);
  EXPECT_EQ(0xAABBCCDDu, word0);
  EXPECT_EQ(1600000000, seconds);
  EXPECT_EQ(7, ms);
  // Sample number 105 is expected to land at position 5 of the recording.
  EXPECT_EQ(5, position);
  EXPECT_EQ(0u, mask);  // does not name the file's one group
}

TEST(SorrelFixedReader, CalendarTimesInTheProcessZone) {
  // The zone variable holds only while `zone` lives, so the conversion of the calendar stamp below
  // runs against UTC.
  testsupport::ScopedEnv zone("TZ", testsupport::kZoneUtc);
  SorrelFileDescription d = testsupport::sorrelSample(1, 3);
  // With timeForm 0 the end time is taken from the calendar stamp set on lastTime.
  d.timeForm = 0;
  d.lastTime.calendar = testsupport::calendarStamp(2024, 3, 1, 12, 0, 0, 210, true);  // 1050 ms, daylight byte
  CSorrelFixedFileAccess reader;
  ASSERT_EQ(SORREL_STATUS_OK, openCore(reader, imageOf(d)));
  std::int32_t endSeconds = 0, endMs = 0;
  ASSERT_EQ(SORREL_STATUS_OK, reader.GetCnctInfo({nullptr, nullptr, nullptr, nullptr, nullptr, &endSeconds, &endMs,
                                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}));
  EXPECT_EQ(1709294400 - 3600 + 1, endSeconds);  // 2024-03-01 12:00 UTC, one hour less, 1050 ms carried
  EXPECT_EQ(50, endMs);
  std::int32_t year, month, day, hour;
  // Converting the seconds back in the same zone gives hour 11, so the one-hour daylight shift was
  // applied on reading.
  DllSorreltoDateTime(endSeconds, &year, &month, &day, &hour, nullptr, nullptr);
  EXPECT_EQ(2024, year);
  EXPECT_EQ(3, month);
  EXPECT_EQ(1, day);
  EXPECT_EQ(11, hour);
}

}  // namespace
}  // namespace qm::readers::sorrel
