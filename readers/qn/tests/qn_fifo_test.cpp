/*
 * Exercises the class-level FIFO reads of CDllQnFileAccess on the sample recording in both byte
 * orders, and on damaged single-FIFO images. Each test opens an image built from a
 * QnFileDescription and asks for scans by unit, FIFO, channel position, count, slot size and start
 * scan. It then checks the results against the scans kept in that description, where scan 0 is the
 * oldest. Output columns start filled with a marker, so writes beyond count, or writes made by a
 * failed call, show up.
 */
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "readers/qn/include/DllQNFileAccess.h"
#include "readers/qn/qn_file_access.h"
#include "readers/qn/tests/qn_sample_file.h"
#include "testsupport/damage.h"

namespace qm::readers::qn {
namespace {

using testsupport::Order;
using testsupport::QnFileDescription;

constexpr std::int32_t kUntouched = 0x5A5A5A5A;

// Output columns pre-filled with a marker, so writes that should not happen show.
struct Columns {
  // Alarm words are 16-bit, so their marker is the two-byte 0x5A5A.
  explicit Columns(std::size_t n)
      : pcTimes(n, kUntouched), seconds(n, kUntouched), milliseconds(n, kUntouched),
        alarmWords(n, 0x5A5A), values(n, kUntouched) {}
  ScanColumns out() {
    return {pcTimes.data(), seconds.data(), milliseconds.data(), alarmWords.data(), values.data()};
  }
  // Short reads pack 16-bit values one after another into the values buffer, so entry i is read as
  // the i-th int16 rather than the i-th int32.
  std::int16_t shortValue(std::size_t i) const {
    return reinterpret_cast<const std::int16_t*>(values.data())[i];
  }
  std::vector<std::int64_t> pcTimes;
  std::vector<std::int32_t> seconds;
  std::vector<std::int32_t> milliseconds;
  std::vector<std::uint16_t> alarmWords;
  std::vector<std::int32_t> values;
};

class QnFifoData : public testing::TestWithParam<Order> {
 protected:
  void SetUp() override {
    recording_ = test::sampleRecording(GetParam());
    ASSERT_EQ(QN_STATUS_OK, test::openImage(reader_, testsupport::buildQnFile(recording_).bytes));
  }
  const testsupport::QnScan& scan(int unit, int fifo, int i) const {
    return recording_.units[unit].fifos[fifo].scans[i];
  }
  QnFileDescription recording_;
  CDllQnFileAccess reader_;
};

// For start 5, count is 1 and the read takes scan 5 from slot 2. For start 2, count is 4 and the
// read crosses from slot 7 back to slot 0; the results must still come out in scan order.
TEST_P(QnFifoData, ScanWiseRingReadsOldestFirstAcrossTheRingEnd) {
  // 6 scans in a ring of 8 slots from slot 5: slots 5, 6, 7, 0, 1, 2.
  for (int start : {0, 2, 3, 5}) {
    SCOPED_TRACE(start);
    const int count = 6 - start;
    Columns c(7);
    ASSERT_EQ(QN_STATUS_OK, reader_.GetQnFileFifoData(0, 0, 1, c.out(), count, kShortSlotSize, start));
    for (int i = 0; i < count; ++i) {
      const auto& expected = scan(0, 0, start + i);
      EXPECT_EQ(expected.pcTime, c.pcTimes[i]);
      EXPECT_EQ(expected.seconds, c.seconds[i]);
      EXPECT_EQ(expected.milliseconds, c.milliseconds[i]);
      EXPECT_EQ(expected.slots[0].alarmWord, c.alarmWords[i]);
      EXPECT_EQ(static_cast<std::int16_t>(expected.slots[0].value), c.shortValue(i));
    }
    EXPECT_EQ(kUntouched, c.seconds[count]) << "only count entries are written";
  }
}

// Within one scan-wise FIFO, position 3 holds a 32-bit value with alarm word 0x100+i and position
// 7 holds a float. Both are read with the float slot size and must locate their own slot among
// slots of mixed widths. The float arrives as raw bits: scan 2 gives 2 × 0.5 − 1 = 0.0f.
TEST_P(QnFifoData, MixedWidthsFindEachChannelsSlot) {
  Columns wide(6);
  ASSERT_EQ(QN_STATUS_OK, reader_.GetQnFileFifoData(0, 0, 3, wide.out(), 6, kFloatSlotSize, 0));
  Columns floats(6);
  ASSERT_EQ(QN_STATUS_OK, reader_.GetQnFileFifoData(0, 0, 7, floats.out(), 6, kFloatSlotSize, 0));
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(70000 + i, wide.values[i]);
    EXPECT_EQ(0x100 + i, wide.alarmWords[i]);
    EXPECT_EQ(static_cast<float>(i) * 0.5f - 1.0f, std::bit_cast<float>(floats.values[i]));
  }
}

// FIFO 1 stores its data column by column. The short read of 4 scans from start 1 fills entry i
// from scan i+1, so its alarm word is (i+1)&1. The long channel at position 2 is read across all 5
// scans.
TEST_P(QnFifoData, ChannelWiseReadsTheColumns) {
  Columns shorts(5);
  ASSERT_EQ(QN_STATUS_OK, reader_.GetQnFileFifoData(0, 1, 0, shorts.out(), 4, kShortSlotSize, 1));
  Columns longs(5);
  ASSERT_EQ(QN_STATUS_OK, reader_.GetQnFileFifoData(0, 1, 2, longs.out(), 5, kFloatSlotSize, 0));
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(scan(0, 1, i + 1).pcTime, shorts.pcTimes[i]);
    EXPECT_EQ(scan(0, 1, i + 1).milliseconds, shorts.milliseconds[i]);
    EXPECT_EQ((i + 1) & 1, shorts.alarmWords[i]);
    EXPECT_EQ(i - 1, shorts.shortValue(i));
  }
  for (int i = 0; i < 5; ++i) EXPECT_EQ(-5000000 + i, longs.values[i]);
}

// Each case puts a single argument outside the FIFO. "unit = count" uses unit 2 when there are 2
// units. Unit 1's FIFO 0 holds no scans, so any read from it fails. Every failure must leave the
// PC times and values at the marker.
TEST_P(QnFifoData, ArgumentsOutsideTheFifoGiveMinusOneAndWriteNothing) {
  const struct {
    const char* label;
    int unit, fifo, position, count, valueSize, start;
  } cases[] = {
      {"one scan more", 0, 0, 1, 7, 4, 0},
      {"start plus count beyond", 0, 0, 1, 2, 4, 5},
      {"start at the end", 0, 0, 1, 1, 4, 6},
      {"negative count", 0, 0, 1, -1, 4, 0},
      {"negative start", 0, 0, 1, 1, 4, -1},
      {"no channel at position", 0, 0, 2, 1, 4, 0},
      {"negative position", 0, 0, -1, 1, 4, 0},
      {"value size", 0, 0, 1, 1, 5, 0},
      {"unit = count", 2, 0, 1, 1, 4, 0},
      {"FIFO = count", 0, 2, 1, 1, 4, 0},
      {"negative FIFO", 0, -1, 1, 1, 4, 0},
      {"scans of an empty FIFO", 1, 0, 4, 1, 4, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Columns out(8);
    EXPECT_EQ(QN_STATUS_BAD_ARGUMENT,
              reader_.GetQnFileFifoData(c.unit, c.fifo, c.position, out.out(), c.count, c.valueSize, c.start));
    EXPECT_EQ(Columns(8).pcTimes, out.pcTimes);
    EXPECT_EQ(Columns(8).values, out.values);
  }
}

// With the alarm and value pointers null, position 99, where no channel exists, is still accepted.
// The times of scans 1 and 2 are written, and the third entry stays untouched.
TEST_P(QnFifoData, TimesAloneNeedNoChannelAtThePosition) {
  constexpr int kNoChannel = 99;
  for (int fifo : {0, 1}) {
    SCOPED_TRACE(fifo == 0 ? "scan-wise" : "channel-wise");
    Columns c(3);
    ScanColumns times = c.out();
    times.alarmWords = nullptr;
    times.values = nullptr;
    ASSERT_EQ(QN_STATUS_OK, reader_.GetQnFileFifoData(0, fifo, kNoChannel, times, 2, kShortSlotSize, 1));
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(scan(0, fifo, i + 1).pcTime, c.pcTimes[i]);
      EXPECT_EQ(scan(0, fifo, i + 1).seconds, c.seconds[i]);
      EXPECT_EQ(scan(0, fifo, i + 1).milliseconds, c.milliseconds[i]);
    }
    EXPECT_EQ(kUntouched, c.seconds[2]);
  }
}

TEST_P(QnFifoData, FifoSummariesAndPcTimes) {
  EXPECT_EQ(0u, reader_.units()[1].fifos[0].scanCount());  // scan numbers -1: no scans
  EXPECT_EQ(6u, reader_.GetQNFileMaxFifoDataNum());
  // Scans x u32 at 48 x interval: 6 x 4 x 250 beats 5 x 1 x 1000 and 3 x 1 x 500.
  EXPECT_EQ(scan(0, 0, 5).pcTime, reader_.GetLastDataPCTime());
  std::vector<std::int64_t> pc(3, kUntouched);
  // Only the first 2 PC times are written; asking FIFO 1 for 6 is one more than its five scans and
  // fails below.
  ASSERT_EQ(QN_STATUS_OK, reader_.GetQnFileFifoPCTime(0, 1, pc.data(), 2));
  EXPECT_EQ(scan(0, 1, 1).pcTime, pc[1]);
  EXPECT_EQ(kUntouched, pc[2]);
  std::int64_t end = 0;
  // The end of the first four scans is the PC time of scan 3. Counts of 0 and 7 are rejected.
  ASSERT_EQ(QN_STATUS_OK, reader_.GetQnFileFifoScanDataEndPCTime(0, 0, 4, end));
  EXPECT_EQ(scan(0, 0, 3).pcTime, end);
  EXPECT_EQ(QN_STATUS_BAD_ARGUMENT, reader_.GetQnFileFifoScanDataEndPCTime(0, 0, 7, end));
  EXPECT_EQ(QN_STATUS_BAD_ARGUMENT, reader_.GetQnFileFifoScanDataEndPCTime(0, 0, 0, end));
  EXPECT_EQ(QN_STATUS_BAD_ARGUMENT, reader_.GetQnFileFifoPCTime(0, 1, pc.data(), 6));
}

TEST_P(QnFifoData, DecimatedReadCountsPhysicalSlots) {
  // Physical slots 0 and 2 hold scans 3 and 5 (the ring starts at slot 5).
  Columns c(2);
  // The ring starts at slot 5 of 8, so slot k holds scan (k + 3) mod 8. Slots 0 and 2 therefore
  // give scans 3 and 5, which are 70003 and 70005.
  ASSERT_EQ(QN_STATUS_OK, reader_.GetQnCfFileFifoScanDataByIndex(0, 0, 3, c.out(), 2, kFloatSlotSize, 0, 2, 0));
  EXPECT_EQ(70003, c.values[0]);
  EXPECT_EQ(70005, c.values[1]);
  ASSERT_EQ(QN_STATUS_OK, reader_.GetQnCfFileFifoScanDataByIndex(0, 0, 3, c.out(), 1, kFloatSlotSize, 1, 3, 2));
  EXPECT_EQ(70000, c.values[0]);  // slot 5 holds the oldest scan
  // These two argument combinations, and the same kind of read on FIFO 1, are rejected.
  EXPECT_EQ(QN_STATUS_BAD_ARGUMENT,
            reader_.GetQnCfFileFifoScanDataByIndex(0, 0, 3, c.out(), 2, kFloatSlotSize, 1, 4, 1));
  EXPECT_EQ(QN_STATUS_BAD_ARGUMENT,
            reader_.GetQnCfFileFifoScanDataByIndex(0, 0, 3, c.out(), 1, kFloatSlotSize, 0, 0, 0));
  EXPECT_EQ(QN_STATUS_BAD_ARGUMENT,
            reader_.GetQnCfFileFifoScanDataByIndex(0, 1, 0, c.out(), 1, kShortSlotSize, 0, 1, 0));
}

// Each buffer takes the next channel in position order from the first position given. Starting at
// 1 that means 1 (short), 3 (long) and 7 (float). From 3 only channels 3 and 7 remain, so three
// buffers fail. Seven scans exceed the six stored.
TEST_P(QnFifoData, ConsecutiveChannelsAtOnce) {
  std::vector<std::uint16_t> alarms(6);
  std::vector<std::int16_t> shorts(6);
  std::vector<std::int32_t> longs(6), floats(6);
  const QNDllChReadBuffer buffers[] = {{kShortSlotSize, alarms.data(), shorts.data()},
                                       {kFloatSlotSize, nullptr, longs.data()},
                                       {kFloatSlotSize, nullptr, floats.data()}};
  ASSERT_EQ(QN_STATUS_OK, reader_.GetQnFileFifoData(0, 0, 1, 6, buffers));
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(-100 * i, shorts[i]);
    EXPECT_EQ(i, alarms[i]);
    EXPECT_EQ(70000 + i, longs[i]);
  }
  EXPECT_EQ(QN_STATUS_BAD_ARGUMENT, reader_.GetQnFileFifoData(0, 0, 3, 6, buffers)) << "only two channels from 3";
  EXPECT_EQ(QN_STATUS_BAD_ARGUMENT, reader_.GetQnFileFifoData(0, 0, 1, 7, buffers));
  EXPECT_EQ(QN_STATUS_BAD_ARGUMENT, reader_.GetQnFileFifoData(0, 1, 0, 1, std::span(buffers, 1)));
}

// Every QnFifoData test runs once on a little-endian image and once on a big-endian image.
INSTANTIATE_TEST_SUITE_P(BothOrders, QnFifoData, testing::Values(Order::Little, Order::Big));

// The cut lands 5 bytes after the fourth whole scan, or after the fourth PC time when data are
// stored channel by channel. The read reports READ_ERROR but still fills the four scans before the
// cut, whose PC times are 10^12 + i × 1000.
TEST(QnFifoDamage, TruncatedDataAreaDeliversTheScansBeforeTheEnd) {
  for (bool scanWise : {true, false}) {
    SCOPED_TRACE(scanWise ? "scan-wise" : "channel-wise");
    const auto built = testsupport::buildQnFile(test::oneFifoRecording(scanWise, 10, 2));
    const std::size_t data = built.fifoDataOffsets[0][0];
    // Scan-wise: 4 whole scans of 24 bytes remain; channel-wise: the PC times of 4 scans.
    const std::size_t keep = scanWise ? data + 4 * 24 + 5 : data + 4 * 8 + 5;
    CDllQnFileAccess reader;
    ASSERT_EQ(QN_STATUS_OK, test::openImage(reader, testsupport::truncatedAt(built.bytes, keep)));
    Columns c(10);
    EXPECT_EQ(QN_STATUS_READ_ERROR, reader.GetQnFileFifoData(0, 0, 1, c.out(), 10, kShortSlotSize, 0));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(1'000'000'000'000 + i * 1000, c.pcTimes[i]);
    EXPECT_EQ(kUntouched, c.pcTimes[4]);
    // The failed read leaves the file open: what lies before the cut stays readable.
    Columns again(2);
    ScanColumns pcOnly;
    pcOnly.pcTimes = again.pcTimes.data();
    // Scans 2 and 3 both lie before the cut, so the second entry is scan 3's PC time, 10^12 +
    // 3000.
    EXPECT_EQ(QN_STATUS_OK, reader.GetQnFileFifoData(0, 0, 1, pcOnly, 2, kShortSlotSize, 2));
    EXPECT_EQ(1'000'000'000'000 + 3000, again.pcTimes[1]);
  }
}

// The ring start in unit 0 FIFO 0's header is overwritten with the slot count 8. Open still
// succeeds, and only reads from that FIFO fail; the other FIFOs stay readable.
TEST(QnFifoDamage, DamagedRingFailsOnlyItsOwnFifo) {
  const auto built = testsupport::buildQnFile(test::sampleRecording(Order::Little));
  const std::size_t ringStartAt = built.fifoDataOffsets[0][0] - 72 + 64;
  auto image = testsupport::withByte(built.bytes, ringStartAt, 8);  // ring start = slot count
  CDllQnFileAccess reader;
  ASSERT_EQ(QN_STATUS_OK, test::openImage(reader, image));
  Columns c(6);
  EXPECT_EQ(QN_STATUS_READ_ERROR, reader.GetQnFileFifoData(0, 0, 1, c.out(), 1, kShortSlotSize, 0));
  EXPECT_EQ(QN_STATUS_OK, reader.GetQnFileFifoData(0, 1, 0, c.out(), 5, kShortSlotSize, 0));
  EXPECT_EQ(QN_STATUS_OK, reader.GetQnFileFifoData(1, 1, 4, c.out(), 3, kShortSlotSize, 0));
}

// An overwritten scan size is not caught at open. It only surfaces as READ_ERROR when the FIFO is
// read.
TEST(QnFifoDamage, ScanSizeBeyondTheDataAreaIsDamage) {
  const auto built = testsupport::buildQnFile(test::oneFifoRecording(true, 3, 1));
  const std::size_t scanSizeAt = built.fifoDataOffsets[0][0] - 72 + 56;
  for (std::uint8_t scanSize : {0, 0x21}) {  // 3 slots of 20 bytes: none of 33
    SCOPED_TRACE(int{scanSize});
    CDllQnFileAccess reader;
    ASSERT_EQ(QN_STATUS_OK, test::openImage(reader, testsupport::withByte(built.bytes, scanSizeAt, scanSize)));
    Columns c(3);
    EXPECT_EQ(QN_STATUS_READ_ERROR, reader.GetQnFileFifoData(0, 0, 0, c.out(), 3, kShortSlotSize, 0));
  }
}

}  // namespace
}  // namespace qm::readers::qn
