/*
 * Checks how CDllQnFileAccess opens QN images and decodes their headers. It covers the status
 * returned for each kind of damage, decoded fields and tables in both byte orders, tables reported
 * absent, shorter channel records widened to the full layout, and little- and big-endian twins
 * decoding identically. Images come from the test builders and are damaged by patching bytes or
 * truncating them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "readers/qn/include/DllQNFileAccess.h"
#include "readers/qn/qn_file_access.h"
#include "readers/qn/tests/qn_sample_file.h"
#include "testsupport/damage.h"

namespace qm::readers::qn {
namespace {

using testsupport::Image;
using testsupport::Order;
using testsupport::QnFileDescription;

constexpr std::size_t kChannelTableAt = 104 + 128;  // after the fixed header and comment

// Writes value in little-endian byte order at offset, so a patch means the intended number only in
// little-endian images such as these. image.at throws if the offset lies outside the image.
Image withU32(Image image, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) image.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
  return image;
}

// Builds the little-endian sample recording after change has edited it.
Image built(const std::function<void(QnFileDescription&)>& change) {
  QnFileDescription recording = test::sampleRecording(Order::Little);
  change(recording);
  return testsupport::buildQnFile(recording).bytes;
}

// A failed open must leave no partial state behind: version 0 and no units. 0x80000000 counts as
// negative under the signed version comparison, so it is not "above" and opens. A cut in the last
// data area still opens OK, because open does not need the FIFO data to be complete.
TEST(QnOpen, StatusFollowsTheDamage) {
  const Image good = test::sampleImage(Order::Little);
  const auto built0 = testsupport::buildQnFile(test::sampleRecording(Order::Little));
  const std::size_t unitStart = built0.headerSize;
  const std::size_t firstFifo = unitStart + 28;
  const struct {
    const char* label;
    Image image;
    int expected;
  } cases[] = {
      {"intact", good, QN_STATUS_OK},
      {"five bytes", testsupport::truncatedAt(good, 5), QN_STATUS_READ_ERROR},
      {"empty", {}, QN_STATUS_READ_ERROR},
      {"other magic", testsupport::withByte(good, 1, 'M'), QN_STATUS_BAD_MAGIC},
      {"byte 2 not zero", testsupport::withByte(good, 2, 1), QN_STATUS_BAD_MAGIC},
      {"version above", withU32(good, 8, 0x01020101), QN_STATUS_VERSION},
      {"version compared signed", withU32(good, 8, 0x80000000u), QN_STATUS_OK},
      {"older version", withU32(good, 8, 0x01000000), QN_STATUS_OK},
      {"not a data file", built([](QnFileDescription& s) { s.fileType = 2; }), QN_STATUS_FILE_TYPE},
      {"header cut", testsupport::truncatedAt(good, unitStart - 1), QN_STATUS_READ_ERROR},
      {"header size beyond file", withU32(good, 4, 0x7FFFFFFF), QN_STATUS_READ_ERROR},
      {"header size below fixed header", withU32(good, 4, 100), QN_STATUS_READ_ERROR},
      {"comment beyond header", withU32(good, 100, 0x10000), QN_STATUS_READ_ERROR},
      {"channel count beyond header", withU32(good, kChannelTableAt, 1000), QN_STATUS_READ_ERROR},
      {"channel record size unknown", withU32(good, kChannelTableAt + 4, 200), QN_STATUS_READ_ERROR},
      {"unit count above 21", withU32(good, unitStart - 4, 22), QN_STATUS_READ_ERROR},
      {"unit count beyond blocks", withU32(good, unitStart - 4, 3), QN_STATUS_READ_ERROR},
      {"FIFO count above 4", withU32(good, unitStart + 24, 5), QN_STATUS_READ_ERROR},
      {"unit header length short", withU32(good, unitStart + 4, 20), QN_STATUS_READ_ERROR},
      {"FIFO block beyond unit", withU32(good, firstFifo, 0x100000), QN_STATUS_READ_ERROR},
      {"FIFO header length short", withU32(good, firstFifo + 4, 8), QN_STATUS_READ_ERROR},
      {"cut in a FIFO header", testsupport::truncatedAt(good, firstFifo + 40), QN_STATUS_READ_ERROR},
      {"cut in the last data area", testsupport::truncatedAt(good, good.size() - 1), QN_STATUS_OK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CDllQnFileAccess reader;
    EXPECT_EQ(c.expected, test::openImage(reader, c.image));
    if (c.expected != QN_STATUS_OK) {
      EXPECT_EQ(0u, reader.GetQnFileVersion());
      EXPECT_TRUE(reader.units().empty());
    }
  }
}

TEST(QnOpen, MissingFileCannotBeOpened) {
  CDllQnFileAccess reader;
  EXPECT_EQ(QN_STATUS_CANNOT_OPEN, reader.openReadFileInfo("/nonexistent/file.qnd"));
}

// Runs on both byte orders. Every expected value is one the sample recording stores.
TEST(QnOpen, HeaderFieldsAndTablesAreDecoded) {
  for (Order order : {Order::Little, Order::Big}) {
    SCOPED_TRACE(order == Order::Big ? "big-endian" : "little-endian");
    const QnFileDescription recording = test::sampleRecording(order);
    CDllQnFileAccess reader;
    ASSERT_EQ(QN_STATUS_OK, test::openImage(reader, testsupport::buildQnFile(recording).bytes));
    const QnHeaderArea& h = reader.GetQnFileHeader();
    EXPECT_EQ(0x01020100u, reader.GetQnFileVersion());
    EXPECT_EQ(1, h.fixed.fileStatus);
    EXPECT_EQ(0xFFFFFFC4u, h.fixed.timeZone.word0);
    EXPECT_EQ(5u, h.fixed.creator);
    EXPECT_EQ(0, std::memcmp(recording.fileIdentifier.data(), h.fixed.fileIdentifier, 16));
    EXPECT_EQ(-48, h.fixed.value48);
    EXPECT_EQ(0x0102030405060708, h.fixed.value64);
    EXPECT_EQ(1'600'000'100, h.fixed.endTime.seconds);
    EXPECT_EQ(750, h.fixed.endTime.milliseconds);
    EXPECT_EQ(128u, h.comment.size());
    EXPECT_STREQ("Boiler test run", h.comment.c_str());

    QNFileChannelR0102 c{};
    ASSERT_EQ(QN_STATUS_OK, reader.GetQnFileChannelInfo(0, c));
    EXPECT_EQ(0x104u, c.valueWord);
    EXPECT_STREQ("FLOAT", c.tag);
    EXPECT_EQ(7u, c.position);
    // scale[5] is a full 64-bit value: the stored scale × 6.
    EXPECT_EQ(0x0102030405060708ull * 6, c.scale[5]);
    EXPECT_EQ(13u, c.alarms[3].alarmType);
    EXPECT_EQ(0x2003ull, c.alarms[3].offValue);
    EXPECT_EQ(0x11, c.alarms[0].bytes4[0]);  // padding is not converted
    EXPECT_EQ(0xE0E7u, c.word224);
    // There are six channels, so the valid indexes are 0 to 5.
    EXPECT_EQ(QN_STATUS_BAD_ARGUMENT, reader.GetQnFileChannelInfo(6, c));
    EXPECT_EQ(QN_STATUS_BAD_ARGUMENT, reader.GetQnFileChannelInfo(-1, c));

    std::vector<QNFileConstantR0100> constants;
    ASSERT_EQ(QN_STATUS_OK, reader.GetQnFileConstants(constants));
    ASSERT_EQ(2u, constants.size());
    EXPECT_EQ(271u, constants[1].word12);
    QNFileMathR0100 math{};
    ASSERT_EQ(QN_STATUS_OK, reader.GetQnFileMathChExpression(0, math));
    EXPECT_STREQ("CH1+CH2", math.expression);
    std::vector<QNFileTimerR0100> timers;
    ASSERT_EQ(QN_STATUS_OK, reader.GetQnFileTimers(timers));
    EXPECT_EQ(4u, timers[0].words[3]);

    char name[32];
    ASSERT_EQ(QN_STATUS_OK, reader.GetQnFileGroupName(1, name));
    EXPECT_STREQ("Group B", name);
    QNFileDispChR0100 entry{};
    ASSERT_EQ(QN_STATUS_OK, reader.GetQnFileGroupChInfo(0, 0, entry));
    EXPECT_EQ(5u, entry.word16);
    EXPECT_EQ(56u, entry.value56);
    EXPECT_EQ(11u, entry.word72);
    EXPECT_EQ(0xA1, entry.bytes76[0]);
    EXPECT_EQ(QN_STATUS_BAD_ARGUMENT, reader.GetQnFileGroupChInfo(0, 32, entry));
    EXPECT_EQ(QN_STATUS_BAD_ARGUMENT, reader.GetQnFileGroupChInfo(2, 0, entry));

    // The empty mark slot is neither counted nor indexed.
    ASSERT_EQ(2u, h.marks.size());
    QNFileMarkR0100 mark{};
    ASSERT_EQ(QN_STATUS_OK, reader.GetQnFileMarkData(1, mark));
    EXPECT_EQ(5, mark.kind);
    EXPECT_EQ(QN_STATUS_BAD_ARGUMENT, reader.GetQnFileMarkData(2, mark));

    std::int64_t ref = 0;
    ASSERT_EQ(QN_STATUS_OK, reader.GetQnFileRefFileNo(1, ref));
    EXPECT_EQ(-22, ref);
    EXPECT_EQ(QN_STATUS_BAD_ARGUMENT, reader.GetQnFileRefFileNo(3, ref));

    QNFileUnitHeaderR0100 unit{};
    ASSERT_EQ(QN_STATUS_OK, reader.GetQnFileUnitDataHeader(0, unit));
    // The class hands out the serial as a single 64-bit value; the exported interface splits it
    // into two words.
    EXPECT_EQ(0x4142434445464748, unit.serialNumber);
    EXPECT_EQ(2u, unit.fifoCount);
    EXPECT_EQ(QN_STATUS_BAD_ARGUMENT, reader.GetQnFileUnitDataHeader(2, unit));
    QNFileFifoHeaderR0102 fifo{};
    ASSERT_EQ(QN_STATUS_OK, reader.GetQnFileFifoHeader(0, 0, fifo));
    EXPECT_EQ(250u, fifo.samplingInterval);
    EXPECT_EQ(105, fifo.lastScanNumber);
    EXPECT_EQ(5u, fifo.ringStart);
    EXPECT_EQ(4, fifo.time40.milliseconds);
    EXPECT_EQ(QN_STATUS_BAD_ARGUMENT, reader.GetQnFileFifoHeader(0, 2, fifo));
    EXPECT_EQ(QN_STATUS_BAD_ARGUMENT, reader.GetQnFileFifoHeader(-1, 0, fifo));
  }
}

// With no channels and no units, every table accessor answers index 0 with TABLE_ABSENT rather
// than BAD_ARGUMENT. The FIFO summaries fall back to 0.
TEST(QnOpen, AbsentTablesGiveThree) {
  QnFileDescription recording = test::oneFifoRecording(true, 1, 1);
  recording.channels.clear();
  recording.units.clear();
  CDllQnFileAccess reader;
  ASSERT_EQ(QN_STATUS_OK, test::openImage(reader, testsupport::buildQnFile(recording).bytes));
  QNFileChannelR0102 c{};
  std::vector<QNFileConstantR0100> constants;
  std::vector<QNFileTimerR0100> timers;
  std::vector<QnGroup> groups;
  QNFileMathR0100 math{};
  char name[32];
  QNFileMarkR0100 mark{};
  std::int64_t ref = 0;
  QNFileUnitHeaderR0100 unit{};
  EXPECT_EQ(QN_STATUS_TABLE_ABSENT, reader.GetQnFileChannelInfo(0, c));
  EXPECT_EQ(QN_STATUS_TABLE_ABSENT, reader.GetQnFileConstants(constants));
  EXPECT_EQ(QN_STATUS_TABLE_ABSENT, reader.GetQnFileTimers(timers));
  EXPECT_EQ(QN_STATUS_TABLE_ABSENT, reader.GetQnFileGroupInfo(groups));
  EXPECT_EQ(QN_STATUS_TABLE_ABSENT, reader.GetQnFileMathChExpression(0, math));
  EXPECT_EQ(QN_STATUS_TABLE_ABSENT, reader.GetQnFileGroupName(0, name));
  EXPECT_EQ(QN_STATUS_TABLE_ABSENT, reader.GetQnFileMarkData(0, mark));
  EXPECT_EQ(QN_STATUS_TABLE_ABSENT, reader.GetQnFileRefFileNo(0, ref));
  EXPECT_EQ(QN_STATUS_TABLE_ABSENT, reader.GetQnFileUnitDataHeader(0, unit));
  EXPECT_EQ(0u, reader.GetQNFileMaxFifoDataNum());
  EXPECT_EQ(0, reader.GetLastDataPCTime());
}

// Records of 176, 184 and 232 bytes are copied into the full QNFileChannelR0102 layout, and fields
// past the stored size are zero. Only the 232-byte record reaches alarm level 3 (type 12), and
// word224 is present in every size except 176.
TEST(QnOpen, ShortChannelRecordsAreHandedOutInTheFullLayout) {
  for (Order order : {Order::Little, Order::Big}) {
    for (std::uint32_t size : {176u, 184u, 232u}) {
      SCOPED_TRACE(testing::Message() << size << (order == Order::Big ? " big" : " little"));
      QnFileDescription recording = test::sampleRecording(order);
      recording.channelRecordSize = size;
      CDllQnFileAccess reader;
      ASSERT_EQ(QN_STATUS_OK, test::openImage(reader, testsupport::buildQnFile(recording).bytes));
      QNFileChannelR0102 c{};
      ASSERT_EQ(QN_STATUS_OK, reader.GetQnFileChannelInfo(2, c));
      EXPECT_STREQ("LONG", c.tag);
      EXPECT_EQ(11u, c.alarms[1].alarmType);
      EXPECT_EQ(0x2001ull, c.alarms[1].offValue);
      // Levels 3 and 4 lie beyond the short records.
      EXPECT_EQ(size == 232 ? 12u : 0u, c.alarms[2].alarmType);
      EXPECT_EQ(size == 176 ? 0u : 0xE0E3u, c.word224);
      EXPECT_EQ(0, c.bytes228[0]);
    }
  }
}

// The byte-order field is the only one allowed to differ (1 for little, 0 for big). It is made
// equal first, so that the fixed area can then be compared as raw bytes.
TEST(QnOpen, LittleAndBigEndianTwinsReadAlike) {
  CDllQnFileAccess little;
  CDllQnFileAccess big;
  ASSERT_EQ(QN_STATUS_OK, test::openImage(little, test::sampleImage(Order::Little)));
  ASSERT_EQ(QN_STATUS_OK, test::openImage(big, test::sampleImage(Order::Big)));
  QnHeaderArea a = little.GetQnFileHeader();
  QnHeaderArea b = big.GetQnFileHeader();
  EXPECT_EQ(1, a.fixed.byteOrder);
  EXPECT_EQ(0, b.fixed.byteOrder);
  b.fixed.byteOrder = a.fixed.byteOrder;
  // Compares element count and raw bytes of two decoded tables.
  const auto same = [](const auto& x, const auto& y) {
    return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof(x[0])) == 0;
  };
  EXPECT_EQ(0, std::memcmp(&a.fixed, &b.fixed, sizeof(a.fixed)));
  EXPECT_EQ(a.comment, b.comment);
  EXPECT_TRUE(same(a.channels, b.channels));
  EXPECT_TRUE(same(a.constants, b.constants));
  EXPECT_TRUE(same(a.maths, b.maths));
  EXPECT_TRUE(same(a.timers, b.timers));
  EXPECT_TRUE(same(a.groups, b.groups));
  EXPECT_TRUE(same(a.marks, b.marks));
  EXPECT_TRUE(same(a.referenceFiles, b.referenceFiles));
  ASSERT_EQ(little.units().size(), big.units().size());

  for (int u = 0; u < 2; ++u) {
    for (int f = 0; f < 2; ++f) {
      const QnFifo& fifo = little.units()[u].fifos[f];
      EXPECT_EQ(0, std::memcmp(&fifo.header(), &big.units()[u].fifos[f].header(), sizeof(fifo.header())));
      const int n = static_cast<int>(fifo.scanCount());
      for (const auto& channel : a.channels) {
        if (channel.unitIndex != static_cast<std::uint32_t>(u) || channel.fifoIndex != static_cast<std::uint32_t>(f)) continue;
        // A value word whose low byte is 2 is read with the short slot size; every other channel
        // is read with the float slot size.
        const int slot = (channel.valueWord & 0xFF) == 2 ? kShortSlotSize : kFloatSlotSize;
        std::vector<std::int64_t> pcA(n), pcB(n);
        std::vector<std::int32_t> sA(n), sB(n), msA(n), msB(n), vA(n), vB(n);
        std::vector<std::uint16_t> alA(n), alB(n);
        ScanColumns outA{pcA.data(), sA.data(), msA.data(), alA.data(), vA.data()};
        ScanColumns outB{pcB.data(), sB.data(), msB.data(), alB.data(), vB.data()};
        const int position = static_cast<int>(channel.position);
        ASSERT_EQ(QN_STATUS_OK, little.GetQnFileFifoData(u, f, position, outA, n, slot, 0));
        ASSERT_EQ(QN_STATUS_OK, big.GetQnFileFifoData(u, f, position, outB, n, slot, 0));
        EXPECT_EQ(pcA, pcB);
        EXPECT_EQ(sA, sB);
        EXPECT_EQ(msA, msB);
        EXPECT_EQ(alA, alB);
        // Short reads fill only n int16 entries, so only the first n × 2 bytes of each values
        // buffer are compared.
        if (slot == kShortSlotSize) {
          EXPECT_EQ(0, std::memcmp(vA.data(), vB.data(), n * sizeof(std::int16_t)));
        } else {
          EXPECT_EQ(vA, vB);
        }
      }
    }
  }
}

}  // namespace
}  // namespace qm::readers::qn
