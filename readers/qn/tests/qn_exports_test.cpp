// The plain C interface, called through the shared library itself.
#include "readers/qn/include/DllQNFileAccess.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "readers/qn/tests/qn_sample_file.h"
#include "testsupport/damage.h"
#include "testsupport/guarded_text.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_dir.h"

namespace {

using qm::testsupport::Order;

// Fixture: writes a big-endian sample recording whose first channel's tag, name and unit and first
// group's name exactly fill their text fields (16, 32, 8 and 32 characters), then opens it through
// the exported open call and keeps the handle in handle_ for each test.
class QnExports : public testing::Test {
 protected:
  void SetUp() override {
    auto recording = qm::readers::qn::test::sampleRecording(Order::Big);
    recording.channels[0].tag = "SIXTEEN-CHAR-TAG";
    recording.channels[0].name = std::string(32, 'N');
    recording.channels[0].unit = "12345678";
    recording.groups[0].name = std::string(32, 'G');
    qm::testsupport::writeImage(path(), qm::testsupport::buildQnFile(recording).bytes);
    ASSERT_EQ(QN_STATUS_OK, DllQNOpenReadFile(path().c_str(), &handle_));
    // Zero is the value a failed open writes, so a successful open has to hand out something else.
    ASSERT_NE(0u, handle_);
  }
  void TearDown() override { DllQNCloseReadFile(&handle_); }
  std::string path() const { return (dir_ / "sample.qnd").string(); }

  qm::testsupport::TempDir dir_;
  uint32_t handle_ = 0;
};

// The handle is preset to 99 so a failure visibly overwrites it with 0. A null path reports
// CANNOT_OPEN just like a missing file, and a file starting with "QX" is told apart as BAD_MAGIC.
// The last call shows that a null handle pointer does not stop a good open from reporting OK.
TEST_F(QnExports, OpenGivesTheReaderStatusAndNoHandleOnFailure) {
  uint32_t handle = 99;
  EXPECT_EQ(QN_STATUS_CANNOT_OPEN, DllQNOpenReadFile((dir_ / "none.qnd").c_str(), &handle));
  EXPECT_EQ(0u, handle);
  EXPECT_EQ(QN_STATUS_CANNOT_OPEN, DllQNOpenReadFile(nullptr, &handle));
  qm::testsupport::writeImage(dir_ / "bad.qnd", {'Q', 'X', 0, 1, 0, 0, 0, 0});
  handle = 99;
  EXPECT_EQ(QN_STATUS_BAD_MAGIC, DllQNOpenReadFile((dir_ / "bad.qnd").c_str(), &handle));
  EXPECT_EQ(0u, handle);
  EXPECT_EQ(QN_STATUS_OK, DllQNOpenReadFile(path().c_str(), nullptr));
}

TEST_F(QnExports, ADirectoryOrAPipeIsNoQnFile) {
  const auto pipe = dir_ / "pipe.qnd";
  ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));  // no writer: a blocking open would hang
  // Neither a directory nor a FIFO special file may be accepted: each must come back as
  // CANNOT_OPEN with the handle zeroed, without blocking.
  for (const auto& path : {dir_.path(), pipe}) {
    SCOPED_TRACE(path);
    uint32_t handle = 99;
    EXPECT_EQ(QN_STATUS_CANNOT_OPEN, DllQNOpenReadFile(path.c_str(), &handle));
    EXPECT_EQ(0u, handle);
  }
}

// stale keeps the value of a handle that is then closed through copy, and the close zeroes copy.
// Three handles are tried: the closed one, 0, and stale+1, which was never issued. The header,
// channel and FIFO calls return BAD_ARGUMENT and write nothing, so version stays 0. The comment
// call instead returns OK and leaves the text buffer as it was.
TEST_F(QnExports, ClosedAndForeignHandlesFindNoFile) {
  uint32_t stale = handle_;
  uint32_t copy = handle_;
  DllQNCloseReadFile(&copy);
  EXPECT_EQ(0u, copy);
  uint32_t version = 0;
  char text[16] = "unchanged";
  for (uint32_t h : {stale, 0u, stale + 1}) {
    SCOPED_TRACE(h);
    EXPECT_EQ(QN_STATUS_BAD_ARGUMENT, DllQNGetFileHeader(h, nullptr, nullptr, nullptr, nullptr, nullptr, &version,
                                                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(QN_STATUS_OK, DllQNGetFileComment(h, sizeof(text), text));
    EXPECT_STREQ("unchanged", text);
    EXPECT_EQ(QN_STATUS_BAD_ARGUMENT, DllQNGetFileChannelInfo(h, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                              nullptr, nullptr, nullptr));
    EXPECT_EQ(QN_STATUS_BAD_ARGUMENT,
              DllQNGetFileFifoShortData(h, 0, 0, 1, 1, 0, nullptr, nullptr, nullptr, nullptr, nullptr));
  }
  EXPECT_EQ(0u, version);
  // The fixture handle was already closed through copy, so it is cleared here so that TearDown
  // closes 0 instead.
  handle_ = 0;
  // Closing through a null pointer must be tolerated.
  DllQNCloseReadFile(nullptr);
}

// Only the non-null out pointers are written, each one independently of the others among the 27
// outputs. The expected values are the ones the sample recording stores.
TEST_F(QnExports, HeaderSkipsNullOutputs) {
  uint16_t fileStatus = 0;
  uint32_t creator = 0, channels = 0, marks = 0, units = 0, refs = 0;
  int64_t limit = 0;
  int32_t endMs = 0;
  uint8_t id[QN_IDENTIFIER_SIZE] = {};
  ASSERT_EQ(QN_STATUS_OK,
            DllQNGetFileHeader(handle_, nullptr, &fileStatus, nullptr, nullptr, nullptr, &creator, id, nullptr,
                               nullptr, nullptr, nullptr, &limit, nullptr, nullptr, nullptr, &endMs, nullptr,
                               nullptr, &channels, nullptr, nullptr, nullptr, &marks, nullptr, &refs, &units));
  EXPECT_EQ(1, fileStatus);
  EXPECT_EQ(5u, creator);
  // The identifier is copied as raw bytes of QN_IDENTIFIER_SIZE; byte 5 is a spot check.
  EXPECT_EQ(0xA5, id[5]);
  EXPECT_EQ(0x7000000000000000, limit);
  EXPECT_EQ(750, endMs);
  EXPECT_EQ(6u, channels);
  EXPECT_EQ(2u, marks);
  EXPECT_EQ(3u, refs);
  EXPECT_EQ(2u, units);
}

using qm::testsupport::GuardedText;

TEST_F(QnExports, FullWidthTextsFillTheirFieldsAndNothingBehind) {
  GuardedText tag(QN_TAG_TEXT_SIZE), name(QN_NAME_TEXT_SIZE), unit(QN_UNIT_TEXT_SIZE);
  uint32_t scale120[2] = {};
  ASSERT_EQ(QN_STATUS_OK, DllQNGetFileChannelInfo(handle_, 0, nullptr, nullptr, tag.data(), name.data(), unit.data(),
                                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                  nullptr, nullptr, scale120));
  EXPECT_EQ("SIXTEEN-CHAR-TAG", tag.bytes());
  EXPECT_EQ(std::string(32, 'N'), name.bytes());
  EXPECT_EQ("12345678", unit.bytes());
  // A 64-bit scale reaches C callers as two 32-bit words, low word first: scale120[0] holds the
  // low half of 0x0102030405060708 * 6 and scale120[1] the high half.
  EXPECT_EQ(static_cast<uint32_t>(0x0102030405060708ull * 6), scale120[0]);
  EXPECT_EQ(static_cast<uint32_t>((0x0102030405060708ull * 6) >> 32), scale120[1]);

  GuardedText group(QN_GROUP_NAME_SIZE);
  ASSERT_EQ(QN_STATUS_OK, DllQNGetFileGroupName(handle_, 0, group.data()));
  EXPECT_EQ(std::string(32, 'G'), group.bytes());

  GuardedText message(QN_MARK_TEXT_SIZE);
  uint16_t kind = 0;
  uint32_t value8[2] = {};
  // Mark index 1 is the second stored mark; its 64-bit value also arrives as two words, and the
  // low word is 3.
  ASSERT_EQ(QN_STATUS_OK, DllQNGetFileMarkData(handle_, 1, &kind, nullptr, nullptr, value8, message.data()));
  EXPECT_EQ(5, kind);
  EXPECT_EQ(3u, value8[0]);
  EXPECT_EQ("sixteen chars!!!", message.bytes());

  // Each text exactly fills its field, so no terminator may be written behind it, and each
  // buffer's guard has to stay intact.
  for (const GuardedText* t : {&tag, &name, &unit, &group, &message}) EXPECT_TRUE(t->guardIntact()) << t->bytes();
}

// A text shorter than its field is padded with NUL bytes to the full width: "SHORT" is 5
// characters plus 11 zeros making 16, "start" is 5 plus 11, and "Group B" is 7 plus 25 making 32.
TEST_F(QnExports, ShortTextsAreZeroPadded) {
  GuardedText tag(QN_TAG_TEXT_SIZE), message(QN_MARK_TEXT_SIZE), group(QN_GROUP_NAME_SIZE);
  ASSERT_EQ(QN_STATUS_OK, DllQNGetFileChannelInfo(handle_, 1, nullptr, nullptr, tag.data(), nullptr, nullptr,
                                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                  nullptr, nullptr, nullptr));
  EXPECT_EQ(std::string("SHORT") + std::string(11, '\0'), tag.bytes());
  ASSERT_EQ(QN_STATUS_OK, DllQNGetFileMarkData(handle_, 0, nullptr, nullptr, nullptr, nullptr, message.data()));
  EXPECT_EQ(std::string("start") + std::string(11, '\0'), message.bytes());
  ASSERT_EQ(QN_STATUS_OK, DllQNGetFileGroupName(handle_, 1, group.data()));
  EXPECT_EQ(std::string("Group B") + std::string(25, '\0'), group.bytes());
  for (const GuardedText* t : {&tag, &message, &group}) EXPECT_TRUE(t->guardIntact());
}

// The comment call writes exactly length bytes and never a terminator of its own. For the
// 15-character stored text, 6 gives "Boiler", 15 gives the whole text, 20 gives the text plus 5
// zeros, and 0 writes nothing.
TEST_F(QnExports, CommentCopiesExactlyTheRequestedLength) {
  const std::string stored = "Boiler test run";
  const struct {
    const char* label;
    int32_t length;
    std::string expected;
  } cases[] = {
      {"part of it", 6, "Boiler"},
      {"its exact length", static_cast<int32_t>(stored.size()), stored},
      {"beyond it: zeros", 20, stored + std::string(5, '\0')},
      {"nothing", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The buffer is sized to the requested length, so any byte written past length would break the
    // guard.
    GuardedText comment(static_cast<std::size_t>(c.length));
    EXPECT_EQ(QN_STATUS_OK, DllQNGetFileComment(handle_, c.length, comment.data()));
    EXPECT_EQ(c.expected, comment.bytes());
    EXPECT_TRUE(comment.guardIntact());
  }
}

// A recording with no channels answers channel 0 with TABLE_ABSENT, and still zeroes every output
// it was given. That includes the three texts and all six two-word scales, which start out filled
// with 0x5A so that stale contents would show.
TEST_F(QnExports, ChannelInfoOfAFileWithoutChannelsIsThreeWithEveryOutputZeroed) {
  qm::testsupport::writeImage(dir_ / "none.qnd",
                              qm::testsupport::buildQnFile(qm::readers::qn::test::oneFifoRecording(true, 3, 0)).bytes);
  uint32_t handle = 0;
  ASSERT_EQ(QN_STATUS_OK, DllQNOpenReadFile((dir_ / "none.qnd").c_str(), &handle));
  constexpr uint32_t kStale = 0x5A5A5A5A;
  uint32_t words[7];
  std::fill(std::begin(words), std::end(words), kStale);
  uint32_t scales[6][2];
  std::memset(scales, 0x5A, sizeof(scales));
  GuardedText tag(QN_TAG_TEXT_SIZE), name(QN_NAME_TEXT_SIZE), unit(QN_UNIT_TEXT_SIZE);
  EXPECT_EQ(QN_STATUS_TABLE_ABSENT,
            DllQNGetFileChannelInfo(handle, 0, &words[0], &words[1], tag.data(), name.data(), unit.data(), &words[2],
                                    &words[3], &words[4], &words[5], scales[0], scales[1], scales[2], scales[3],
                                    scales[4], scales[5]));
  // words[6] is never passed to the call, so only the first six words are checked.
  for (uint32_t w : {words[0], words[1], words[2], words[3], words[4], words[5]}) EXPECT_EQ(0u, w);
  for (const auto& scale : scales) EXPECT_EQ(0u, scale[0] | scale[1]);
  EXPECT_EQ(std::string(QN_TAG_TEXT_SIZE, '\0'), tag.bytes());
  EXPECT_EQ(std::string(QN_NAME_TEXT_SIZE, '\0'), name.bytes());
  EXPECT_EQ(std::string(QN_UNIT_TEXT_SIZE, '\0'), unit.bytes());
  EXPECT_TRUE(tag.guardIntact() && name.guardIntact() && unit.guardIntact());
  DllQNCloseReadFile(&handle);
}

// Each index is either one past its range or negative: alarm level 4 where 3 is accepted, channel
// 6 of 6, reference 3 of 3, mark 2 of 2, group 2, group channel 32, unit 2, and FIFO 2 of unit 1.
// Each call is rejected, and word and number stay 0, which shows that failed calls write nothing.
TEST_F(QnExports, IndexesAreChecked) {
  uint32_t word = 0;
  int64_t number = 0;
  EXPECT_EQ(QN_STATUS_BAD_ARGUMENT, DllQNGetFileAlarmInfo(handle_, 0, 4, &word, nullptr, nullptr));
  EXPECT_EQ(QN_STATUS_BAD_ARGUMENT, DllQNGetFileAlarmInfo(handle_, 0, -1, &word, nullptr, nullptr));
  EXPECT_EQ(QN_STATUS_BAD_ARGUMENT, DllQNGetFileAlarmInfo(handle_, 6, 0, &word, nullptr, nullptr));
  EXPECT_EQ(QN_STATUS_BAD_ARGUMENT, DllQNGetFileRefFileNo(handle_, 3, &number));
  EXPECT_EQ(QN_STATUS_BAD_ARGUMENT, DllQNGetFileMarkData(handle_, 2, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(QN_STATUS_BAD_ARGUMENT, DllQNGetFileGroupName(handle_, 2, nullptr));
  EXPECT_EQ(QN_STATUS_BAD_ARGUMENT,
            DllQNGetFileGroupChInfo(handle_, 0, 32, &word, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(QN_STATUS_BAD_ARGUMENT, DllQNGetFileUnitHeader(handle_, 2, &word, nullptr, nullptr, nullptr));
  EXPECT_EQ(QN_STATUS_BAD_ARGUMENT, DllQNGetFileFifoHeader(handle_, 1, 2, &word, nullptr, nullptr, nullptr,
                                                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(0u, word);
  EXPECT_EQ(0, number);
}

// 64-bit fields are split low word first. The serial 0x4142434445464748 therefore arrives as
// serial[0] = 0x45464748 and serial[1] = 0x41424344.
TEST_F(QnExports, RecordOutputs) {
  uint32_t type = 0, on[2] = {}, off[2] = {};
  ASSERT_EQ(QN_STATUS_OK, DllQNGetFileAlarmInfo(handle_, 1, 3, &type, on, off));
  EXPECT_EQ(13u, type);
  EXPECT_EQ(0x1003u, on[0]);
  EXPECT_EQ(0x2003u, off[0]);

  uint32_t serial[2] = {}, fifos = 0;
  ASSERT_EQ(QN_STATUS_OK, DllQNGetFileUnitHeader(handle_, 0, nullptr, serial, nullptr, &fifos));
  EXPECT_EQ(0x45464748u, serial[0]);
  EXPECT_EQ(0x41424344u, serial[1]);
  EXPECT_EQ(2u, fifos);

  uint32_t flags = 0, interval = 0, scans = 0;
  int32_t t32ms = 0, t40s = 0;
  ASSERT_EQ(QN_STATUS_OK, DllQNGetFileFifoHeader(handle_, 0, 0, &flags, nullptr, &interval, nullptr, &scans,
                                                 nullptr, &t32ms, &t40s, nullptr, nullptr));
  EXPECT_EQ(0x31u, flags);
  EXPECT_EQ(250u, interval);
  EXPECT_EQ(6u, scans);
  EXPECT_EQ(2, t32ms);
  EXPECT_EQ(3, t40s);

  uint32_t w16 = 0, v56[2] = {};
  ASSERT_EQ(QN_STATUS_OK, DllQNGetFileGroupChInfo(handle_, 0, 0, nullptr, nullptr, nullptr, nullptr, &w16, nullptr,
                                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, v56, nullptr,
                                                  nullptr));
  EXPECT_EQ(5u, w16);
  EXPECT_EQ(56u, v56[0]);
  int64_t ref = 0;
  ASSERT_EQ(QN_STATUS_OK, DllQNGetFileRefFileNo(handle_, 2, &ref));
  EXPECT_EQ(int64_t{1} << 40, ref);
}

// The arguments after the handle are unit, FIFO, channel position, count and start scan. The long
// read at position 3 covers scans 3 to 5, so longs[2] is scan 5, which is 70005. The float read
// takes scan 5 at position 7: 5 × 0.5 − 1 = 1.5. That value arrives as raw bits in an int32 and is
// copied out with memcpy. A count of 7 is more than the 6 stored scans and is rejected.
TEST_F(QnExports, FifoReadsShortLongAndFloat) {
  int64_t pc[6];
  int32_t seconds[6], ms[6], longs[6], floats[6];
  uint16_t alarms[6];
  int16_t shorts[6];
  ASSERT_EQ(QN_STATUS_OK, DllQNGetFileFifoShortData(handle_, 0, 0, 1, 6, 0, pc, seconds, ms, alarms, shorts));
  EXPECT_EQ(-500, shorts[5]);
  EXPECT_EQ(1'600'000'005, seconds[5]);
  EXPECT_EQ(625, ms[5]);
  ASSERT_EQ(QN_STATUS_OK, DllQNGetFileFifoLongData(handle_, 0, 0, 3, 3, 3, nullptr, nullptr, nullptr, nullptr, longs));
  EXPECT_EQ(70005, longs[2]);
  ASSERT_EQ(QN_STATUS_OK, DllQNGetFileFifoFloatData(handle_, 0, 0, 7, 1, 5, nullptr, nullptr, nullptr, nullptr, floats));
  float f = 0;
  std::memcpy(&f, &floats[0], sizeof(f));
  EXPECT_EQ(1.5f, f);
  EXPECT_EQ(QN_STATUS_BAD_ARGUMENT, DllQNGetFileFifoShortData(handle_, 0, 0, 1, 7, 0, pc, nullptr, nullptr, nullptr, nullptr));
}

TEST(QnExportsFree, SerialToStringTakesSevenBitGroups) {
  const uint32_t serial[2] = {0x41414141, 0x41414141};
  char text[QN_SERIAL_TEXT_SIZE];
  std::memset(text, '#', sizeof(text));
  // The call writes nine characters and a terminator, so text[10] keeps its '#'. A null serial
  // writes an empty string, and a null text buffer must be tolerated.
  DllQNSerialToString(serial, text);
  // 0x4141414141414141 in 7-bit groups from bit 56 down; bit 63 is not used.
  const char expected[] = {0x41, 0x20, 0x50, 0x28, 0x14, 0x0A, 0x05, 0x02, 0x41, 0};
  EXPECT_EQ(0, std::memcmp(expected, text, sizeof(expected)));
  EXPECT_EQ('#', text[10]);
  DllQNSerialToString(nullptr, text);
  EXPECT_EQ(0, text[0]);
  DllQNSerialToString(serial, nullptr);
}

TEST(QnExportsFree, ToDateTimeSplitsLocalTime) {
  // With TZ set to UTC, the local-time split equals UTC: 1,600,000,000 seconds gives 2020-09-13
  // 12:26:40.
  qm::testsupport::ScopedEnv zone("TZ", qm::testsupport::kZoneUtc);
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  DllQNtoDateTime(1'600'000'000, &year, &month, &day, &hour, &minute, &second);
  EXPECT_EQ(2020, year);
  EXPECT_EQ(9, month);
  EXPECT_EQ(13, day);
  EXPECT_EQ(12, hour);
  EXPECT_EQ(26, minute);
  EXPECT_EQ(40, second);
  // A time of -1 zeroes the outputs that were given and skips the null ones.
  DllQNtoDateTime(-1, &year, nullptr, nullptr, nullptr, nullptr, &second);
  EXPECT_EQ(0, year);
  EXPECT_EQ(0, second);
}

}  // namespace
