// The exports that unpack a whole record (alarm event, login user,
// signature, log and sub-log entries), over a reader that hands out records
// prepared by the test.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "readers/common/byte_order.h"
#include "readers/sorrel/sorrel_library.h"
#include "testsupport/guarded_text.h"

namespace qm::readers::sorrel {
namespace {

using testsupport::GuardedText;

// Stands in for the file reader. The five record getters answer with the prepared record and
// status. Every other member fails the test, so each test also shows that the unpacking calls
// nothing else.
class StubReader final : public CDllSorrelFileAccess {
 public:
  // Returned by every record getter. Any value other than SORREL_STATUS_OK leaves the caller's
  // record as it was handed in.
  std::int32_t status = SORREL_STATUS_OK;
  std::vector<std::uint8_t> record;  // copied into the caller's record on status 0

  // The record and entry indices are ignored, so each call hands out the same prepared record.
  std::int32_t GetAlarmEventData(std::int32_t, std::uint8_t* out) override { return give(out); }
  std::int32_t GetLoginUserInfo(std::int32_t, std::uint8_t* out) override { return give(out); }
  std::int32_t GetSignatureInfo(std::int32_t, std::uint8_t* out) override { return give(out); }
  std::int32_t GetLogInfo(std::int32_t, std::uint8_t* out) override { return give(out); }
  std::int32_t GetSubLogInfo(std::int32_t, std::int32_t, std::uint8_t* out) override { return give(out); }

  // The put helpers copy the value's bytes in host order with no bounds check. The record must be
  // assigned first, and the offset plus the width must lie within it.
  void putI32(std::size_t at, std::int32_t v) { std::memcpy(record.data() + at, &v, 4); }
  void putI16(std::size_t at, std::int16_t v) { std::memcpy(record.data() + at, &v, 2); }
  // Copies the characters only, with no NUL. A shorter text ends at the record's zero fill, while
  // a text that fills its place has no terminator.
  void putText(std::size_t at, const std::string& text) { std::memcpy(record.data() + at, text.data(), text.size()); }

  // The rest of the interface is not used here.
  std::int32_t GetCnctInfo(const CnctInfo&) override { return unused(); }
  std::int32_t OpenReadFile(const char*) override { return unused(); }
  std::int32_t GetCommonInfo(const CommonInfo&) override { return unused(); }
  std::int32_t GetChannelNumInfo(std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*) override { return unused(); }
  std::int32_t GetGroupNumInfo(std::int32_t*, std::int32_t*) override { return unused(); }
  std::int32_t GetBatchInfo(std::int32_t*, std::int32_t*, char*, char*, std::int32_t*, std::int32_t*) override {
    return unused();
  }
  std::int32_t GetBatchNames(char*, std::int32_t*, std::int32_t*) override { return unused(); }
  std::int32_t GetBatchDescriptionNum() override { return unused(); }
  std::int32_t GetBatchDescriptionData(std::int32_t, std::uint8_t*) override { return unused(); }
  std::int32_t GetBatchDescription(std::int32_t, char*, char*) override { return unused(); }
  std::int32_t GetBatchCommentNum() override { return unused(); }
  std::int32_t GetBatchCommentData(std::int32_t, std::uint8_t*) override { return unused(); }
  std::int32_t GetBatchComment(std::int32_t, std::int32_t*, std::int32_t*, char*, char*) override { return unused(); }
  std::int32_t GetSampleDataInfo(const SampleDataInfo&) override { return unused(); }
  std::int32_t GetMessageNum(std::int32_t*) override { return unused(); }
  std::int32_t GetMessageData(std::int32_t, std::uint8_t*, std::int32_t*, std::int32_t*) override { return unused(); }
  std::int32_t GetMessage(std::int32_t, const MessageInfo&) override { return unused(); }
  std::int32_t GetGroupInfo(std::int32_t, char*, std::int32_t*, std::int32_t*, std::int32_t*) override {
    return unused();
  }
  std::int32_t GetGroupChannelInfo(std::int32_t, std::int32_t, const GroupChannelInfo&) override { return unused(); }
  std::int32_t GetGroupChInfo(std::int32_t, std::int32_t, const GroupChInfo&) override { return unused(); }
  std::int32_t GetChannelInfo(std::int32_t, const ChannelInfo&) override { return unused(); }
  std::int32_t GetData(std::int32_t, std::int32_t, std::int32_t, std::int32_t, void*, std::int32_t*, std::int32_t*,
                       std::int32_t) override {
    return unused();
  }
  std::int32_t GetAlarmData(std::int32_t, std::int32_t, std::int32_t, std::uint8_t*) override { return unused(); }
  std::int32_t GetTagNoExFlag() override { return unused(); }
  std::int32_t GetTagNo(std::int32_t, char*) override { return unused(); }
  std::int32_t GetTagExFlag() override { return unused(); }
  std::int32_t GetTag(std::int32_t, char*) override { return unused(); }
  std::int32_t GetHostName(char*) override { return unused(); }
  std::int32_t GetAlarmLevelColor(std::int32_t, std::int32_t*) override { return unused(); }
  std::int32_t GetSampleNumberInfo(std::int32_t*) override { return unused(); }

 private:
  // Checks the first record.size bytes of the caller's buffer, so the record must be no larger
  // than the buffer the unpacking passes. The record is then copied only on success.
  std::int32_t give(std::uint8_t* out) {
    // The unpacking hands a zeroed record to the reader.
    for (std::size_t i = 0; i < record.size(); ++i) EXPECT_EQ(0, out[i]) << i;
    if (status == SORREL_STATUS_OK) std::memcpy(out, record.data(), record.size());
    return status;
  }
  // Records a non-fatal failure and answers SORREL_STATUS_NOT_SUPPORTED, so the unpacking under
  // test goes on and its own checks still run.
  static std::int32_t unused() {
    ADD_FAILURE() << "not part of the unpacking";
    return SORREL_STATUS_NOT_SUPPORTED;
  }
};

// Pins the alarm layout: a 16-bit channel at 4, seconds at 8, milliseconds at 12 and position at
// 16, then 16-bit status, level and type at 24, 26 and 28. The outputs come in another order, with
// level before type before status.
TEST(SorrelUnpack, AlarmEventFields) {
  StubReader r;
  r.record.assign(kAlarmRecordSize, 0);
  // The -1 here and the -5 at 28 check that 16-bit fields are sign-extended into the 32-bit
  // outputs.
  r.putI16(4, -1);
  r.putI32(8, 1700000000);
  r.putI32(12, 125);
  r.putI32(16, 4242);
  r.putI32(20, 7);  // the high word of the position is not handed out
  r.putI16(24, 2);
  r.putI16(26, 8);
  r.putI16(28, -5);
  std::int32_t channel, position, seconds, ms, level, type, status;
  ASSERT_EQ(SORREL_STATUS_OK, unpackAlarmEvent(r, 0, {&channel, &position, &seconds, &ms, &level, &type, &status}));
  EXPECT_EQ(-1, channel);
  EXPECT_EQ(4242, position);
  EXPECT_EQ(1700000000, seconds);
  EXPECT_EQ(125, ms);
  EXPECT_EQ(8, level);
  EXPECT_EQ(-5, type);
  EXPECT_EQ(2, status);
}

// The first two texts fill their places completely: 24 bytes from 8 to 32 and 16 bytes from 32 to
// 48, with no NUL. The expectations hold only if each text is taken from its own place and does
// not run on into the next. The guards show that filling a place writes nothing past the output.
TEST(SorrelUnpack, LoginUserTextsAreCutAtTheirPlaces) {
  StubReader r;
  r.record.assign(kLoginUserRecordSize, 0);
  r.putI32(0, 11);
  r.putI32(4, -12);
  r.putText(8, std::string(24, 'A'));   // fills its place up to the next text
  r.putText(32, std::string(16, 'B'));
  r.putText(48, "third");
  r.putI32(72, 72);
  r.putI32(76, 1);
  r.putI32(80, 80);
  std::int32_t w0, w4, w72, enabled, w80;
  GuardedText t1(SORREL_LOGIN_TEXT1_SIZE), t2(SORREL_LOGIN_TEXT2_SIZE), t3(SORREL_LOGIN_TEXT3_SIZE);
  ASSERT_EQ(SORREL_STATUS_OK,
            unpackLoginUser(r, 0, {&w0, &w4, t1.data(), t2.data(), t3.data(), &w72, &enabled, &w80}));
  EXPECT_EQ(11, w0);
  EXPECT_EQ(-12, w4);
  EXPECT_EQ(std::string(24, 'A'), t1.bytes());
  EXPECT_EQ(std::string(16, 'B'), t2.bytes());
  EXPECT_EQ("third", t3.text());
  EXPECT_TRUE(t1.guardIntact() && t2.guardIntact() && t3.guardIntact());
  EXPECT_EQ(72, w72);
  EXPECT_EQ(1, enabled);
  EXPECT_EQ(80, w80);
}

// Text 2 fills the 40 bytes from 32 up to the seconds at 72, and the expectation on t2 checks that
// it stops there rather than taking the time's bytes.
TEST(SorrelUnpack, SignatureFields) {
  StubReader r;
  r.record.assign(kSignatureRecordSize, 0);
  r.putI32(0, -1);
  r.putText(8, "signer");
  r.putText(32, std::string(40, 'M'));
  r.putI32(72, 1600000000);
  r.putI32(76, 999);
  std::int32_t state, seconds, ms;
  GuardedText t1(SORREL_SIGNATURE_TEXT1_SIZE), t2(SORREL_SIGNATURE_TEXT2_SIZE);
  ASSERT_EQ(SORREL_STATUS_OK, unpackSignature(r, 0, {&state, t1.data(), t2.data(), &seconds, &ms}));
  EXPECT_EQ(-1, state);
  EXPECT_EQ("signer", t1.text());
  EXPECT_EQ(std::string(40, 'M'), t2.bytes());
  EXPECT_TRUE(t2.guardIntact());
  EXPECT_EQ(1600000000, seconds);
  EXPECT_EQ(999, ms);
}

// value1 and value2 start at 77 so that an output left alone stays visible. The other fields start
// at 0, which the failure test relies on for code.
struct LogRead {
  std::int32_t status, word8 = 0, seconds = 0, ms = 0, word28 = 0, code = 0, value1 = 77, value2 = 77, subCount = 0;
  std::string text, valueText;
};

// With optional false, the two values and the value text go in as null, and the value text reads
// as "untouched" instead of coming from its buffer. The guards of both texts are checked either
// way.
LogRead readLog(StubReader& r, bool optional = true) {
  LogRead out;
  GuardedText text(SORREL_LOG_TEXT_SIZE), valueText(SORREL_LOG_VALUE_TEXT_SIZE);
  out.status = unpackLog(r, 0, {&out.word8, &out.seconds, &out.ms, &out.word28, &out.code, text.data(),
                                optional ? &out.value1 : nullptr, optional ? &out.value2 : nullptr,
                                optional ? valueText.data() : nullptr, &out.subCount});
  EXPECT_TRUE(text.guardIntact() && valueText.guardIntact());
  out.text = text.text();
  out.valueText = optional ? valueText.text() : "untouched";
  return out;
}

// The words at 60 and 62 are 0xFFF0 and 7, so each code's reading of them shows in the values. The
// sub-entry count 0xFFFE must come out as 65534, not -2.
StubReader logRecord(std::uint32_t code) {
  StubReader r;
  r.record.assign(kLogRecordSize, 0);
  r.putI16(2, static_cast<std::int16_t>(0xFFFE));  // sub-entries, unsigned
  r.putI32(8, 8);
  r.putI32(20, 1650000000);
  r.putI32(24, 5);
  r.putI32(28, 100);
  r.putI32(32, static_cast<std::int32_t>(code));
  r.putText(36, "log text");
  r.putI16(60, static_cast<std::int16_t>(0xFFF0));
  r.putI16(62, 7);
  return r;
}

TEST(SorrelUnpack, LogValuesByCode) {
  struct Case {
    std::uint32_t code;
    std::int32_t value1, value2;
    std::string valueText;
  };
  // Each case gives the expected reading of the bytes at 60 for one code. These are the two 16-bit
  // words joined as 0x7FFF0 (7 × 0x10000 + 0xFFF0), the words apart as 0xFFF0 and 7, the first
  // word alone, the first word signed as -16, or the bytes as text. The text for 0x3002C lacks the
  // first byte. A value the code leaves out comes back -1, not 77.
  const Case cases[] = {
      {0, 0x7FFF0, -1, ""},          {0x1000007, 0x7FFF0, -1, ""}, {0x30002, 0xFFF0, 7, ""},
      {0x1010002, 0xFFF0, 7, ""},    {0x30023, 0xFFF0, -1, ""},    {0x1010004, 0xFFF0, -1, ""},
      {0x30016, -1, -1, "\xF0\xFF\x07"}, {0x3002C, -16, -1, "\xFF\x07"}, {0x30001, -1, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    StubReader r = logRecord(c.code);
    const LogRead log = readLog(r);
    ASSERT_EQ(SORREL_STATUS_OK, log.status);
    EXPECT_EQ(8, log.word8);
    EXPECT_EQ(1650000000, log.seconds);
    EXPECT_EQ(5, log.ms);
    EXPECT_EQ(100, log.word28);
    EXPECT_EQ(static_cast<std::int32_t>(c.code), log.code);
    EXPECT_EQ("log text", log.text);
    EXPECT_EQ(c.value1, log.value1);
    EXPECT_EQ(c.value2, log.value2);
    EXPECT_EQ(c.valueText, log.valueText);
    EXPECT_EQ(0xFFFE, log.subCount);
  }
  // With the optional outputs null, the unpacking must skip them and leave value1 at 77, yet still
  // write the sub-entry count.
  StubReader r = logRecord(0x30002);
  const LogRead fixedOnly = readLog(r, false);
  EXPECT_EQ(77, fixedOnly.value1);
  EXPECT_EQ(0xFFFE, fixedOnly.subCount);
}

// The value sits at 4, and a 64-byte text at 16 fills its whole output place, which the guard
// checks.
TEST(SorrelUnpack, SubLogFields) {
  StubReader r;
  r.record.assign(kSubLogRecordSize, 0);
  r.putI32(4, -9);
  r.putText(16, std::string(64, 'D'));
  std::int32_t value = 0;
  GuardedText data(SORREL_SUB_LOG_TEXT_SIZE);
  ASSERT_EQ(SORREL_STATUS_OK, unpackSubLog(r, 0, 0, &value, data.data()));
  EXPECT_EQ(-9, value);
  EXPECT_EQ(std::string(64, 'D'), data.bytes());
  EXPECT_TRUE(data.guardIntact());
}

// The same stub is reused for every record kind, and its record is resized before each call so
// that give checks exactly that kind's size. One shared word preset to 55 takes every integer
// output, so 55 at the end shows that no unpacking wrote any. The texts can be null because
// nothing is written on failure.
TEST(SorrelUnpack, AFailedReadWritesNothingAndPassesTheStatusOn) {
  for (std::int32_t status : {SORREL_STATUS_NOT_SUPPORTED, SORREL_STATUS_LOG_INDEX, SORREL_STATUS_NO_FILE}) {
    SCOPED_TRACE(status);
    StubReader r = logRecord(0);
    r.status = status;
    const LogRead log = readLog(r);
    EXPECT_EQ(status, log.status);
    EXPECT_EQ(77, log.value1);
    // code stays at the LogRead default of 0, showing that the failed read wrote no field.
    EXPECT_EQ(0, log.code);
    r.record.assign(kLoginUserRecordSize, 0);
    std::int32_t word = 55;
    EXPECT_EQ(status, unpackLoginUser(r, 0, {&word, &word, nullptr, nullptr, nullptr, &word, &word, &word}));
    r.record.assign(kSignatureRecordSize, 0);
    EXPECT_EQ(status, unpackSignature(r, 0, {&word, nullptr, nullptr, &word, &word}));
    r.record.assign(kSubLogRecordSize, 0);
    EXPECT_EQ(status, unpackSubLog(r, 0, 0, &word, nullptr));
    r.record.assign(kAlarmRecordSize, 0);
    EXPECT_EQ(status, unpackAlarmEvent(r, 0, {&word, &word, &word, &word, &word, &word, &word}));
    EXPECT_EQ(55, word);
  }
}

}  // namespace
}  // namespace qm::readers::sorrel
