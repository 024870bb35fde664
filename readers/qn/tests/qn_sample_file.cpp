/*
 * Builds the shared QN test recordings as builder descriptions. The full sample fills every header
 * table, marks, a comment and reference files. It holds two units of FIFOs: a ring, a channel-wise
 * FIFO, an empty one and a small one. A smaller recording has a single FIFO sized by its
 * arguments, and helpers give the sample's bytes and open any image from memory. Most header words
 * take distinct values derived from a position or index, so two fields swapped give different
 * bytes.
 */
#include "readers/qn/tests/qn_sample_file.h"

#include <bit>

namespace qm::readers::qn::test {
namespace {

using testsupport::QnChannelDescription;
using testsupport::QnFifoDescription;
using testsupport::QnScan;

// The name is "Name of " plus the tag. word4 and word224 are offset by the position, scale entry i
// is (i + 1) times a fixed 64-bit pattern and wraps if it overflows, and alarm k is {10 + k,
// 0x1000 + k, 0x2000 + k}.
QnChannelDescription channel(const char* tag, int width, bool isFloat, std::uint32_t unit,
                      std::uint32_t fifo, std::uint32_t position) {
  QnChannelDescription c;
  c.tag = tag;
  c.name = std::string("Name of ") + tag;
  c.unit = "degC";
  c.width = width;
  c.isFloat = isFloat;
  c.unitIndex = unit;
  c.fifoIndex = fifo;
  c.position = position;
  c.word4 = 0x04040404u + position;
  c.word76 = 76;
  c.word224 = 0xE0E0u + position;
  for (std::size_t i = 0; i < c.scale.size(); ++i) c.scale[i] = 0x0102030405060708ull * (i + 1);
  for (std::uint32_t k = 0; k < 4; ++k) c.alarms[k] = {10 + k, 0x1000ull + k, 0x2000ull + k};
  return c;
}

// Scan i has PC time 10^12 + 1000 i, seconds 1'600'000'000 + i and milliseconds (125 i) mod 1000.
// For example, i = 3 gives 375 ms, and i = 8 would wrap to 0.
QnScan scan(std::int64_t i, std::vector<testsupport::QnSlot> slots) {
  return {1'000'000'000'000 + i * 1000, 1'600'000'000 + static_cast<std::int32_t>(i),
          static_cast<std::int32_t>((i * 125) % 1000), std::move(slots)};
}

}  // namespace

testsupport::QnFileDescription sampleRecording(testsupport::Order order) {
  testsupport::QnFileDescription s;
  s.order = order;
  s.fileStatus = 1;
  s.timeZone = {0xFFFFFFC4u, 60};
  s.timeCorrection = 2;
  s.creator = 5;
  for (std::uint8_t i = 0; i < 16; ++i) s.fileIdentifier[i] = static_cast<std::uint8_t>(0xA0 + i);
  s.value48 = -48;
  s.startReason = 2;
  s.stopReason = 8;
  s.value64 = 0x0102030405060708;
  s.pcTimeLimit = 0x7000000000000000;
  s.startEndTime = {1'600'000'000, 250, 1'600'000'100, 750};
  s.flagWord = 1;
  s.comment = "Boiler test run";
  // Channels listed out of position order: the reader orders them itself.
  s.channels = {channel("FLOAT", 4, true, 0, 0, 7), channel("SHORT", 2, false, 0, 0, 1),
                channel("LONG", 4, false, 0, 0, 3),  channel("C-SHORT", 2, false, 0, 1, 0),
                channel("C-LONG", 4, false, 0, 1, 2), channel("U1", 2, false, 1, 1, 4)};
  s.constants = {{"PI", 314}, {"E", 271}};
  s.maths = {{1, 2, "CH1+CH2"}};
  s.timers = {{1, 2, 3, 4}};
  testsupport::QnGroupDescription group{"Group A", {}};
  group.entries.push_back({{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {24, 32, 56, 64}});
  s.groups = {group, {"Group B", {}}};
  s.marks = {{3, 2, 4, 8, "start"}, {0, 0, 0, 0, "empty"}, {5, 1, 2, 3, "sixteen chars!!!"}};
  for (std::uint8_t i = 0; i < 16; ++i) s.referenceIdentifier[i] = i;
  s.referenceFiles = {11, -22, 1LL << 40};

  QnFifoDescription ring;
  ring.samplingInterval = 250;
  ring.word48 = 4;
  ring.firstScanNumber = 100;
  ring.ringSlots = 8;
  ring.ringStart = 5;
  ring.scanPadding = 3;
  ring.times32And40 = {1, 2, 3, 4};
  // Slots follow position order SHORT, LONG, FLOAT: alarm i with -100 i as unsigned, alarm 0x100 +
  // i with 70000 + i, and no alarm with the float bits of 0.5 i - 1 (i = 0 gives -1.0, i = 5 gives
  // 1.5).
  for (std::int64_t i = 0; i < 6; ++i) {
    const float f = static_cast<float>(i) * 0.5f - 1.0f;
    ring.scans.push_back(scan(i, {{static_cast<std::uint16_t>(i), static_cast<std::uint32_t>(-100 * i)},
                                  {static_cast<std::uint16_t>(0x100 + i), static_cast<std::uint32_t>(70000 + i)},
                                  {0, std::bit_cast<std::uint32_t>(f)}}));
  }
  QnFifoDescription columns;
  columns.scanWise = false;
  columns.samplingInterval = 1000;
  // Slots for C-SHORT and C-LONG: alarm word i & 1 with value i - 2 stored unsigned, and no alarm
  // with -5000000 + i.
  for (std::int64_t i = 0; i < 5; ++i) {
    columns.scans.push_back(scan(i, {{static_cast<std::uint16_t>(i & 1), static_cast<std::uint32_t>(i - 2)},
                                     {0, static_cast<std::uint32_t>(-5000000 + i)}}));
  }
  QnFifoDescription empty;
  empty.pcTimes = false;
  empty.samplingInterval = 50;
  empty.ringSlots = 4;
  QnFifoDescription small;
  small.samplingInterval = 500;
  for (std::int64_t i = 0; i < 3; ++i) small.scans.push_back(scan(i, {{0, static_cast<std::uint32_t>(i + 40)}}));

  // The channels' unitIndex and fifoIndex point into this list: U1 is unit 1 FIFO 1, the single
  // channel of the three-scan FIFO.
  s.units = {{0x4142434445464748, 4, 16, {ring, columns}}, {7, 0, 0, {empty, small}}};
  return s;
}

// All channels are tagged "CH" at positions 0 to channels - 1; scan 2 of channel 1 holds 21. With
// zero scans the FIFO is empty, and with zero channels each scan has no slots.
testsupport::QnFileDescription oneFifoRecording(bool scanWise, std::uint32_t scans, std::uint32_t channels,
                                    testsupport::Order order) {
  testsupport::QnFileDescription s;
  s.order = order;
  for (std::uint32_t c = 0; c < channels; ++c) s.channels.push_back(channel("CH", 2, false, 0, 0, c));
  QnFifoDescription fifo;
  fifo.scanWise = scanWise;
  for (std::uint32_t i = 0; i < scans; ++i) {
    std::vector<testsupport::QnSlot> slots;
    for (std::uint32_t c = 0; c < channels; ++c) slots.push_back({0, i * 10 + c});
    fifo.scans.push_back(scan(i, std::move(slots)));
  }
  s.units = {{1, 0, 0, {fifo}}};
  return s;
}

std::vector<std::uint8_t> sampleImage(testsupport::Order order) {
  return testsupport::buildQnFile(sampleRecording(order)).bytes;
}

// The image is moved into the memory source, and the reader's open status is returned unchanged.
int openImage(CDllQnFileAccess& reader, std::vector<std::uint8_t> image) {
  return reader.openReadFileInfo(std::make_unique<MemorySource>(std::move(image)));
}

}  // namespace qm::readers::qn::test
