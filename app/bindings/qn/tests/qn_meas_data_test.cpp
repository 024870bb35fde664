// QNGetMeasData on a faked library: each listed channel from its own FIFO.
#include <gtest/gtest.h>

#include <bit>

#include "app/bindings/qn/qn_binding.h"
#include "app/bindings/core/tests/binding_test_context.h"
#include "app/bindings/qn/tests/qn_whole_tables.h"
#include "app/bindings/qn/tests/fake_qn_library.h"

namespace qm::bindings {
namespace {

using test::FakeQnChannel;
using test::FakeQnFifo;
using test::FakeQnFile;
using Column = std::vector<std::optional<double>>;

// Scan times in the fake FIFOs are offsets from this second.
constexpr std::int32_t k20101231 = 1'293'753'600;  // 31.12.2010 00:00:00 UTC

// The fake library hands out float samples as these int32 bit patterns.
std::int32_t floatBits(float value) { return std::bit_cast<std::int32_t>(value); }

// The kind uses the request's coding: the low byte is the width and 0x100 is the float flag. fifo
// and position say where the channel's samples lie.
FakeQnChannel channel(std::uint32_t kind, std::uint32_t fifo, std::uint32_t position) {
  FakeQnChannel c;
  c.kind = kind;
  c.fifoIndex = fifo;
  c.position = position;
  return c;
}

// Unit 0, FIFO 0: 4 scans of a 16-bit channel (position 0) and a 32-bit one
// (position 1). FIFO 1: 6 scans of a float channel at position 5.
FakeQnFile twoFifos() {
  FakeQnFile file;
  FakeQnFifo slow;
  slow.dataCount = 4;
  for (std::int32_t k = 0; k < 4; ++k) {
    slow.seconds.push_back(k20101231 + k);
    slow.milliseconds.push_back(0);
  }
  // values and alarmWords are keyed by position within the FIFO. Position 1 has no alarm words.
  slow.values[0] = {10, -20, 30, 40};
  slow.alarmWords[0] = {0, 2, 1, 9};
  slow.values[1] = {-1234, 7, 100, 5};
  FakeQnFifo fast;
  fast.interval = 500;
  fast.dataCount = 6;
  for (std::int32_t k = 0; k < 6; ++k) {
    // Two scans per second from 01:00:00: k / 2 seconds plus k % 2 * 500 ms.
    fast.seconds.push_back(k20101231 + 3600 + k / 2);
    fast.milliseconds.push_back(k % 2 * 500);
  }
  fast.values[5] = {floatBits(1.5f), floatBits(-0.1f), floatBits(3), floatBits(4), floatBits(5), floatBits(6)};
  file.units = {{"S1", {slow, fast}}};
  file.channels = {channel(2, 0, 0), channel(4, 0, 1), channel(0x104, 1, 5)};
  return file;
}

// The fake functions are made from file, so file is declared before qn, and tests can read its
// open and close counts afterwards.
struct Binding {
  explicit Binding(FakeQnFile f) : file(std::move(f)), qn(*context, test::fakeQnFunctions(file)) {}
  test::BindingTestContext context;
  FakeQnFile file;
  DllQNFileAccess qn;
};

// recordertype QN100 contains no "Wexa", so stored scan times are read rather than computed.
QNMeasRequest request(std::vector<std::string> numbers, std::vector<std::int32_t> kinds,
                      std::vector<std::int32_t> decimals, std::int32_t count) {
  QNMeasRequest r;
  r.ChannelNumbers = std::move(numbers);
  r.Kinds = std::move(kinds);
  r.Decimals = std::move(decimals);
  r.Count = count;
  r.recordertype = "QN100";
  return r;
}

// The channels are listed in reverse order. Each is read from its own FIFO, and the columns follow
// the list, not the file.
TEST(QNGetMeasData, RowsStandAtTheMergedTimesOfTheChannelsFifos) {
  Binding b(twoFifos());
  test::QNWholeTables tables = test::readAll(b.qn, 0, "a.qnd", request({"3", "2", "1"}, {0x104, 4, 2}, {2, 2, 0}, 6));

  // FIFO 0 (channels 1 and 2) samples at 00:00:00 to 00:00:03, FIFO 1
  // (channel 3) from 01:00:00 every 500 ms: ten rows, each value beside the
  // time it was taken.
  const auto none = std::nullopt;
  // Floats keep their value: no second scaling.
  const Column floats = {3, none, none, none, none, 1.5, -0.1, 3, 4, 5, 6};
  // Decimals 2 divide the 32-bit raw -1234 by 100, giving -12.34. The float column has decimals 2
  // too, but floats get no divisor.
  const Column longs = {2, -12.34, 0.07, 1, 0.05, none, none, none, none, none, none};
  const Column shorts = {1, 10, -20, 30, 40, none, none, none, none, none, none};
  EXPECT_EQ((std::vector<Column>{floats, longs, shorts}), tables.Values);
  // AlarmTexts[2] belongs to channel 1. Its words 0, 2, 1 and 9 give "", "OFF", "L" and "H" after
  // the empty cell 0.
  EXPECT_EQ((std::vector<std::string>{"", "OFF", "L", "H", "", "", "", "", "", "", ""}), tables.AlarmTexts[2]);

  EXPECT_EQ((std::vector<std::string>{"00:00:00.000", "00:00:01.000", "00:00:02.000", "00:00:03.000", "01:00:00.000",
                                      "01:00:00.500", "01:00:01.000", "01:00:01.500", "01:00:02.000", "01:00:02.500"}),
            tables.ClockTexts);
  EXPECT_EQ(std::vector<std::string>(10, "31.12.2010"), tables.DateTexts);
  EXPECT_EQ("01:00:02", tables.ClockTextsNoMs[9]);
  EXPECT_EQ("500", tables.MsTexts[9]);
  // Equal counts show that every file the read opened was closed again.
  EXPECT_EQ(b.file.opens, b.file.closes);
  EXPECT_TRUE(b.context.reportedProcedures().empty());
}

// A hidden channel reads nothing, and its FIFO gives rows only when a shown channel shares it.
TEST(QNGetMeasData, OnlyShownChannelsFifosGiveRows) {
  const auto none = std::nullopt;
  Binding b(twoFifos());
  test::QNWholeTables tables;
  QNMeasRequest r = request({"1", "3"}, {2, 0x104}, {0, 0}, 6);
  r.Shown = {true, false};
  tables = test::readAll(b.qn, 0, "a.qnd", r);
  // Only FIFO 0 is shown, so there are four rows and channel 3's cells stay empty.
  EXPECT_EQ((std::vector<Column>{{1, 10, -20, 30, 40}, {3, none, none, none, none}}), tables.Values);
  EXPECT_EQ(4u, tables.ClockTexts.size());

  r.Shown = {false, true};
  tables = test::readAll(b.qn, 0, "a.qnd", r);
  EXPECT_EQ((std::vector<Column>{{1, none, none, none, none, none, none}, {3, 1.5, -0.1, 3, 4, 5, 6}}),
            tables.Values);
  EXPECT_EQ("01:00:00.000", tables.ClockTexts.front());

  // Nothing shown: the rows of the first listed channel's FIFO, without values.
  r = request({"3", "1"}, {0x104, 2}, {0, 0}, 6);
  r.Shown = {false, false};
  tables = test::readAll(b.qn, 0, "a.qnd", r);
  EXPECT_EQ((std::vector<Column>{{3, none, none, none, none, none, none}, {1, none, none, none, none, none, none}}),
            tables.Values);
  EXPECT_EQ("01:00:02.500", tables.ClockTexts.back());
}

// With no channels listed, planRows asks for unit 0, FIFO 0 at position 0, and the rows carry only
// times.
TEST(QNGetMeasData, AFileWithoutChannelsHasTheRowsOfUnit0Fifo0) {
  FakeQnFile file = twoFifos();
  file.channels.clear();
  file.units[0].fifos[0].values.clear();
  file.units[0].fifos[0].alarmWords.clear();
  Binding b(file);
  test::QNWholeTables tables = test::readAll(b.qn, 0, "a.qnd", request({}, {}, {}, 4));
  EXPECT_TRUE(tables.Values.empty());
  EXPECT_EQ((std::vector<std::string>{"00:00:00.000", "00:00:01.000", "00:00:02.000", "00:00:03.000"}),
            tables.ClockTexts);
  EXPECT_EQ(std::vector<std::string>(4, "31.12.2010"), tables.DateTexts);
  EXPECT_TRUE(b.context.reportedProcedures().empty());
}

// Count 6000 is capped at the FIFO's 5000 scans. The first block of 4096 reads. The next 904 cross
// the damage and fail, so they are reread one scan at a time until scan 4500 fails, leaving 4500
// scans.
TEST(QNGetMeasData, ReadsNoMoreThanTheFifoHoldsAndKeepsTheScansBeforeDamage) {
  FakeQnFile file = twoFifos();
  FakeQnFifo& fifo = file.units[0].fifos[0];
  fifo.dataCount = 5000;
  fifo.damagedFrom = 4500;
  fifo.seconds.resize(5000, k20101231);
  fifo.milliseconds.resize(5000, 0);
  fifo.values[0].resize(5000, 0);
  fifo.alarmWords[0].resize(5000, 0);
  fifo.values[0][4499] = 4499;
  Binding b(file);
  test::QNWholeTables tables = test::readAll(b.qn, 0, "a.qnd", request({"1"}, {2}, {0}, 6000));
  ASSERT_EQ(4501u, tables.Values[0].size());
  // Element 4500 is row 4499, the last scan read before the damage.
  EXPECT_EQ(4499, tables.Values[0][4500]);
  EXPECT_EQ(4500u, tables.DateTexts.size());
  // Handed out a block at a time: memory does not grow with the file.
  EXPECT_EQ((std::vector<std::size_t>{kQNMeasBlockRows, 4500 - kQNMeasBlockRows}), tables.blockRows);
  EXPECT_TRUE(b.context.reportedProcedures().empty());
}

// Kind 3 has neither width 2 nor 4, so that channel is skipped. Alarm flag 0 leaves every alarm
// cell, header included, an empty string: five for four rows.
TEST(QNGetMeasData, OtherKindsAndFilesWithoutAlarmDataLeaveTheirCellsEmpty) {
  FakeQnFile file = twoFifos();
  file.alarmDataFlag = 0;
  Binding b(file);
  test::QNWholeTables tables = test::readAll(b.qn, 0, "a.qnd", request({"1", "2"}, {2, 3}, {0, 0}, 4));
  EXPECT_EQ((Column{1, 10, -20, 30, 40}), tables.Values[0]);
  EXPECT_EQ((Column{2, std::nullopt, std::nullopt, std::nullopt, std::nullopt}), tables.Values[1]);
  EXPECT_EQ(std::vector<std::string>(5), tables.AlarmTexts[0]);
}

TEST(QNGetMeasData, FillsOnlyTheTablesAskedFor) {
  Binding b(twoFifos());
  QNMeasRequest r = request({"1"}, {2}, {0}, 4);
  // Only ClockTexts is asked for; the other time tables and the alarm texts come back empty.
  r.tables = {.DateTexts = false, .ClockTexts = true, .ClockTextsNoMs = false, .MsTexts = false, .AlarmTexts = false};
  QNMeasData data = b.qn.QNGetMeasData(0, "a.qnd", r);
  QNMeasTables block;
  ASSERT_TRUE(data.next(block));
  EXPECT_EQ(4u, block.rows);
  EXPECT_EQ((std::vector<std::string>{"00:00:00.000", "00:00:01.000", "00:00:02.000", "00:00:03.000"}),
            block.ClockTexts);
  EXPECT_TRUE(block.DateTexts.empty() && block.ClockTextsNoMs.empty() && block.MsTexts.empty());
  EXPECT_TRUE(block.AlarmTexts.empty());
  // Values stay readable through value(): position 0, row 1 is -20.
  EXPECT_EQ(-20, block.value(0, 1));
  // After the last block, next returns false and leaves rows at 0.
  EXPECT_FALSE(data.next(block));
  EXPECT_EQ(0u, block.rows);
}

// For a Wexa recorder, times run from startMsOfDay in steps of the FIFO interval. From
// 23:59:59.000, two steps of 700 ms reach 86 400 400 ms, so the clock wraps to 00:00:00.400 and
// the date moves to 01.01.2011.
TEST(QNGetMeasData, WexaTimesAreComputedAcrossMidnight) {
  FakeQnFile file = twoFifos();
  file.units[0].fifos[0].interval = 700;  // 700 ms does not divide the day
  Binding b(file);
  QNMeasRequest r = request({"1"}, {2}, {0}, 4);
  r.recordertype = "Wexa100";
  r.startMsOfDay = 86'399'000;
  r.startdate = "31.12.2010";
  test::QNWholeTables tables = test::readAll(b.qn, 0, "a.qnd", r);
  EXPECT_EQ((std::vector<std::string>{"31.12.2010", "31.12.2010", "01.01.2011", "01.01.2011"}), tables.DateTexts);
  EXPECT_EQ((std::vector<std::string>{"23:59:59.000", "23:59:59.700", "00:00:00.400", "00:00:01.100"}),
            tables.ClockTexts);
  EXPECT_EQ((std::vector<std::string>{"000", "700", "400", "100"}), tables.MsTexts);
}

TEST(QNGetMeasData, WexaTimesStepByEachFifosOwnInterval) {
  const auto none = std::nullopt;
  // Computed times are 0, 1000, 2000 and 3000 ms for FIFO 0, and 0 to 2500 in steps of 500 for
  // FIFO 1. Equal times share a row, which gives seven rows, with channel 1 at rows 0, 2, 4 and 6.
  Binding b(twoFifos());  // FIFO 0: 1000 ms, 4 scans; FIFO 1: 500 ms, 6 scans
  QNMeasRequest r = request({"1", "3"}, {2, 0x104}, {0, 0}, 6);
  r.recordertype = "Wexa100";
  r.startMsOfDay = 8 * 3'600'000;
  r.startdate = "31.12.2010";
  test::QNWholeTables tables = test::readAll(b.qn, 0, "a.qnd", r);
  EXPECT_EQ((std::vector<std::string>{"08:00:00.000", "08:00:00.500", "08:00:01.000", "08:00:01.500", "08:00:02.000",
                                      "08:00:02.500", "08:00:03.000"}),
            tables.ClockTexts);
  EXPECT_EQ((std::vector<Column>{{1, 10, none, -20, none, 30, none, 40}, {3, 1.5, -0.1, 3, 4, 5, 6, none}}),
            tables.Values);
}

// When the file cannot be opened, the read returns after setting each column's channel number,
// without a report.
TEST(QNGetMeasData, AFileThatCannotBeOpenedGivesOnlyTheChannelNumbers) {
  FakeQnFile file = twoFifos();
  file.openStatus = QN_STATUS_CANNOT_OPEN;
  Binding b(file);
  test::QNWholeTables tables = test::readAll(b.qn, 0, "a.qnd", request({"2"}, {4}, {0}, 4));
  EXPECT_EQ(std::vector<Column>{{2}}, tables.Values);
  EXPECT_TRUE(tables.DateTexts.empty());
  EXPECT_TRUE(b.context.reportedProcedures().empty());
}

}  // namespace
}  // namespace qm::bindings
