/*
 * Checks the QN file writer against the test-file builder. A recording whose FIFOs are all
 * channel-wise is written member by member through the writer's edit calls, in both byte orders.
 * The file must then equal, byte for byte, what the builder makes from the same description, and
 * the reader must read it back. Other tests show that opening empties an existing file, and that
 * failures give a status plus an errno code: ENOENT, EBADF, or EINVAL for malformed header areas,
 * none of which reaches the file. The calls go OpenForWrite, then the header, then for each unit
 * its size header followed by, per FIFO, a size header, the time data and one channel-data call
 * per channel.
 */
#include "readers/qn/qn_file_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "readers/qn/include/DllQNFileAccess.h"
#include "readers/qn/qn_file_access.h"
#include "readers/qn/tests/qn_sample_file.h"
#include "testsupport/damage.h"
#include "testsupport/temp_dir.h"

namespace qm::readers::qn {
namespace {

using testsupport::Order;
using testsupport::QnFileDescription;

// Reads the whole file as raw bytes; if the file cannot be opened the iterators meet at once and
// the vector is empty.
std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The sample recording with every FIFO channel-wise: the only layout the writer writes.
QnFileDescription channelWiseRecording(Order order) {
  QnFileDescription recording = test::sampleRecording(order);
  for (auto& unit : recording.units) {
    for (auto& fifo : unit.fifos) {
      fifo.scanWise = false;
      fifo.ringStart = 0;
    }
  }
  return recording;
}

// Collects the channels of FIFO f in unit u, ordered by their position in the FIFO; stable_sort
// keeps list order for equal positions. In the sample, unit 0 FIFO 0 lists FLOAT at 7, SHORT at 1
// and LONG at 3, giving widths {2, 4, 4}.
std::vector<int> widthsOf(const QnFileDescription& recording, std::size_t u, std::size_t f) {
  std::vector<const testsupport::QnChannelDescription*> members;
  for (const auto& c : recording.channels) {
    if (c.unitIndex == u && c.fifoIndex == f) members.push_back(&c);
  }
  std::stable_sort(members.begin(), members.end(), [](auto* a, auto* b) { return a->position < b->position; });
  std::vector<int> widths;
  for (auto* c : members) widths.push_back(c->width);
  return widths;
}

// Each scan takes 8 bytes per present time kind plus, per channel, a 2-byte alarm word and its
// value bytes. With both times and widths {2, 4} a scan is 16 + 4 + 6 = 26 bytes, so 5 scans give
// 130.
std::uint32_t dataSize(const testsupport::QnFifoDescription& fifo, const std::vector<int>& widths) {
  std::uint32_t perScan = (fifo.pcTimes ? 8 : 0) + (fifo.qnTimes ? 8 : 0);
  for (int w : widths) perScan += 2 + static_cast<std::uint32_t>(w);
  return perScan * static_cast<std::uint32_t>(fifo.scans.size());
}

// Writes the recording of `recording` with the writer, member by member.
void writeRecording(QnFileWriter& writer, const QnFileDescription& recording) {
  std::int32_t error = -1;
  for (std::size_t u = 0; u < recording.units.size(); ++u) {
    const auto& unit = recording.units[u];
    // A unit's size is 28 plus, per FIFO, 76 and that FIFO's data; two FIFOs of 130 and 0 data
    // bytes give 28 + 206 + 76 = 310.
    std::uint32_t unitSize = 28;
    for (std::size_t f = 0; f < unit.fifos.size(); ++f) unitSize += 76 + dataSize(unit.fifos[f], widthsOf(recording, u, f));
    const QNFileUnitHeaderR0100 unitHeader{24, unit.word4, unit.serialNumber, unit.word16,
                                           static_cast<std::uint32_t>(unit.fifos.size())};
    ASSERT_EQ(QN_STATUS_OK, writer.EditWriteQnFileUnitDataSizeHeader(unitSize, unitHeader, error));
    for (std::size_t f = 0; f < unit.fifos.size(); ++f) {
      const auto& fifo = unit.fifos[f];
      const auto widths = widthsOf(recording, u, f);
      const std::int64_t n = static_cast<std::int64_t>(fifo.scans.size());
      const auto& t = fifo.times32And40;
      // Bit 0x10 marks PC times and 0x20 QN times. An empty FIFO gets -1 as first and last scan
      // number; otherwise last is first + n - 1, so first 100 with 6 scans gives 105.
      const QNFileFifoHeaderR0102 header{
          72, (fifo.pcTimes ? 0x10u : 0u) | (fifo.qnTimes ? 0x20u : 0u), fifo.word8, fifo.samplingInterval,
          n ? fifo.firstScanNumber : -1, n ? fifo.firstScanNumber + n - 1 : -1,
          {t[0], t[1]}, {t[2], t[3]}, fifo.word48, fifo.word52, 0, 0, 0, 0};
      ASSERT_EQ(QN_STATUS_OK, writer.EditWriteQnFileFifoDataSizeHeader(76 + dataSize(fifo, widths), header, error));
      std::vector<std::int64_t> pcTimes;
      std::vector<QNTime> times;
      for (const auto& scan : fifo.scans) {
        pcTimes.push_back(scan.pcTime);
        times.push_back({scan.seconds, scan.milliseconds});
      }
      // A time kind the FIFO lacks is passed as a null array, while the scan count is still given.
      ASSERT_EQ(QN_STATUS_OK, writer.EditWriteQnFileFifoPCQNTimeData(
                                  fifo.scans.size(), fifo.pcTimes ? pcTimes.data() : nullptr,
                                  fifo.qnTimes ? times.data() : nullptr, error));
      // Each channel is one call, holding per scan a 2-byte alarm word followed by the first
      // `width` bytes of the stored value in host memory order; the 6-byte buffer fits the widest
      // slot, 2 + 4.
      for (std::size_t c = 0; c < widths.size(); ++c) {
        const int slotSize = 2 + widths[c];
        std::vector<std::uint8_t> slots;
        for (const auto& scan : fifo.scans) {
          std::uint8_t slot[6];
          std::memcpy(slot, &scan.slots[c].alarmWord, 2);
          std::memcpy(slot + 2, &scan.slots[c].value, static_cast<std::size_t>(widths[c]));
          slots.insert(slots.end(), slot, slot + slotSize);
        }
        ASSERT_EQ(QN_STATUS_OK, writer.EditWriteQnFileFifoChannelData(fifo.scans.size(), slotSize, slots.data(), error));
        EXPECT_EQ(0, error);
      }
    }
  }
}

TEST(QnFileWriter, WritesTheSameBytesAsTheFormatInBothOrders) {
  for (Order order : {Order::Little, Order::Big}) {
    SCOPED_TRACE(order == Order::Big ? "big-endian" : "little-endian");
    const QnFileDescription recording = channelWiseRecording(order);
    const auto expected = testsupport::buildQnFile(recording).bytes;
    // The caller's header area is in host order; its byte-order byte picks the file's order.
    const auto host = testsupport::buildQnFile(channelWiseRecording(Order::Little));
    std::vector<std::uint8_t> area(host.bytes.begin(), host.bytes.begin() + static_cast<std::ptrdiff_t>(host.headerSize));
    area[3] = order == Order::Big ? 0 : 1;
    const auto callersArea = area;

    testsupport::TempDir dir;
    QnFileWriter writer;
    std::int32_t error = -1;
    ASSERT_EQ(QN_STATUS_OK, writer.OpenForWrite((dir / "out.qnd").string(), error));
    ASSERT_EQ(QN_STATUS_OK, writer.EditWriteQnFileHeader(area, error));
    // The writer receives the caller's vector, which must come back unchanged.
    EXPECT_EQ(callersArea, area) << "the header is converted in a copy";
    writeRecording(writer, recording);
    writer.close();

    const auto written = fileBytes(dir / "out.qnd");
    EXPECT_EQ(expected, written);

    CDllQnFileAccess reader;
    ASSERT_EQ(QN_STATUS_OK, reader.openReadFileInfo((dir / "out.qnd").string()));
    std::int32_t values[5];
    ScanColumns out;
    out.values = values;
    ASSERT_EQ(QN_STATUS_OK, reader.GetQnFileFifoData(0, 1, 2, out, 5, kFloatSlotSize, 0));
    // values[4] is the fifth scan of the second channel in unit 0's channel-wise FIFO, which the
    // sample stores as -5000000 + 4.
    EXPECT_EQ(-5000000 + 4, values[4]);
  }
}

TEST(QnFileWriter, OpenForWriteReplacesAnExistingFile) {
  testsupport::TempDir dir;
  testsupport::writeImage(dir / "old.qnd", {1, 2, 3});
  QnFileWriter writer;
  std::int32_t error = -1;
  ASSERT_EQ(QN_STATUS_OK, writer.OpenForWrite((dir / "old.qnd").string(), error));
  EXPECT_EQ(0, error);
  // A time call with null arrays succeeds and adds nothing, so the file left empty after close
  // shows that the old three bytes were dropped on open.
  EXPECT_EQ(QN_STATUS_OK, writer.EditWriteQnFileFifoPCQNTimeData(3, nullptr, nullptr, error));
  writer.close();
  EXPECT_TRUE(fileBytes(dir / "old.qnd").empty());
}

TEST(QnFileWriter, FailuresReportStatusAndErrorCode) {
  testsupport::TempDir dir;
  QnFileWriter writer;
  std::int32_t error = 0;
  // The parent folder does not exist, so the open fails, and the following write on the unopened
  // writer reports EBADF.
  EXPECT_EQ(QN_STATUS_CANNOT_OPEN, writer.OpenForWrite((dir / "missing" / "x.qnd").string(), error));
  EXPECT_EQ(ENOENT, error);
  const QNFileUnitHeaderR0100 unit{};
  EXPECT_EQ(QN_STATUS_WRITE_ERROR, writer.EditWriteQnFileUnitDataSizeHeader(28, unit, error));
  EXPECT_EQ(EBADF, error);

  ASSERT_EQ(QN_STATUS_OK, writer.OpenForWrite((dir / "x.qnd").string(), error));
  auto area = testsupport::buildQnFile(test::oneFifoRecording(false, 1, 1)).bytes;
  area.resize(testsupport::buildQnFile(test::oneFifoRecording(false, 1, 1)).headerSize);
  // Stores the 32-bit value at offset 4 in host order, which is also the order of this
  // little-endian area.
  const auto withHeaderSize = [&](std::uint32_t size) {
    auto copy = area;
    std::memcpy(copy.data() + 4, &size, sizeof(size));
    return copy;
  };
  const struct {
    const char* label;
    std::vector<std::uint8_t> area;
  } bad[] = {
      {"header size beyond the record", testsupport::withByte(area, 5, 0x10)},
      {"header size short of the unit count", withHeaderSize(static_cast<std::uint32_t>(area.size() - 4))},
      {"header size short of the tables", withHeaderSize(104 + 128 + 8)},
      {"channel count beyond the area", testsupport::withByte(area, 104 + 128, 0x40)},
      {"shorter than the fixed header", testsupport::truncatedAt(area, 100)},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.label);
    error = 0;
    EXPECT_EQ(QN_STATUS_WRITE_ERROR, writer.EditWriteQnFileHeader(b.area, error));
    EXPECT_EQ(EINVAL, error);
  }
  // None of the rejected header areas reached the file.
  writer.close();
  EXPECT_TRUE(fileBytes(dir / "x.qnd").empty());
}

}  // namespace
}  // namespace qm::readers::qn
