/*
 * Serialises a QnFileDescription into one byte vector in the chosen byte order. writeHeaderArea
 * writes the header area and patches its length in; then each unit gets a size word, a 24-byte
 * unit header and its FIFO blocks. Each FIFO block is built whole before it is written, so its
 * size and the unit's size are known when their size words go out. Channels join a FIFO by
 * unitIndex and fifoIndex, and each scan supplies one slot per such channel in position order.
 */
#include "testsupport/qn_file_builder.h"

#include <algorithm>
#include <stdexcept>

namespace qm::testsupport {
namespace {

constexpr std::size_t kUnitHeaderLength = 24;
constexpr std::size_t kFifoHeaderLength = 72;
constexpr std::size_t kChannelsPerGroup = 32;
// The byte that fills a ring slot holding no scan.
constexpr std::uint8_t kUnusedSlotFill = 0xEE;

std::uint32_t u32(std::size_t v) { return static_cast<std::uint32_t>(v); }

void writeChannel(ByteWriter& w, const QnChannelDescription& c, std::uint32_t recordSize) {
  // The full 232-byte record is built separately in the same byte order, then cut or extended to
  // the requested size.
  ByteWriter r(w.order());
  r.u32(static_cast<std::uint32_t>(c.width) | (c.isFloat ? 0x100u : 0u));
  r.u32(c.word4);
  r.text(c.tag, 16).text(c.name, 32).text(c.unit, 8);
  r.u32(c.unitIndex).u32(c.fifoIndex).u32(c.position).u32(c.word76);
  for (std::uint64_t s : c.scale) r.u64(s);
  for (const QnAlarmDescription& a : c.alarms) {
    // The 4 bytes after the type are not converted; a pattern shows if a reader swaps them.
    r.u32(a.type).u8(0x11).u8(0x22).u8(0x33).u8(0x44).u64(a.on).u64(a.off);
  }
  r.u32(c.word224).zeros(4);
  // Shorter records are the first 176 bytes; the 184-byte one adds the word of 224.
  switch (recordSize) {
    case 232: w.raw(r.bytes()); break;
    case 184: w.raw(std::span(r.bytes()).first(176)).u32(c.word224).zeros(4); break;
    case 176: w.raw(std::span(r.bytes()).first(176)); break;
    default: throw std::invalid_argument("channel records are 176, 184 or 232 bytes");
  }
}

void writeGroup(ByteWriter& w, const QnGroupDescription& g) {
  w.text(g.name, 32);
  for (std::size_t e = 0; e < kChannelsPerGroup; ++e) {
    // Entries past those given are written as all-zero entries, so each group is 32 + 32 × 80 =
    // 2592 bytes, the size stated in the table header.
    const QnGroupEntryDescription entry = e < g.entries.size() ? g.entries[e] : QnGroupEntryDescription{};
    const auto& x = entry.words;
    w.u32(x[0]).u32(x[1]).u32(x[2]).u32(x[3]).u32(x[4]).u32(x[5]);
    w.u64(entry.values[0]).u64(entry.values[1]);
    w.u32(x[6]).u32(x[7]).u32(x[8]).u32(x[9]);
    w.u64(entry.values[2]).u64(entry.values[3]);
    w.u32(x[10]).u8(0xA1).u8(0xB2).u8(0xC3).u8(0xD4);
  }
}

void writeHeaderArea(ByteWriter& w, const QnFileDescription& s) {
  w.u8('Q').u8('N').u8(0).u8(s.order == Order::Big ? 0 : 1);
  w.u32(0);  // header size, patched below
  w.u32(s.version).u16(s.fileType).u16(s.fileStatus);
  w.u32(s.timeZone[0]).u32(s.timeZone[1]).u32(s.timeCorrection).u32(s.creator);
  w.raw(s.fileIdentifier);
  w.i64(s.value48).u32(s.startReason).u32(s.stopReason).i64(s.value64).i64(s.pcTimeLimit);
  for (std::int32_t t : s.startEndTime) w.i32(t);
  w.u32(s.flagWord).u32(s.commentLength);
  w.text(s.comment, s.commentLength);

  w.u32(u32(s.channels.size())).u32(s.channelRecordSize).u32(4).u32(24);
  for (const auto& c : s.channels) writeChannel(w, c, s.channelRecordSize);
  w.u32(u32(s.constants.size())).u32(16);
  for (const auto& c : s.constants) w.text(c.text, 12).u32(c.word12);
  w.u32(u32(s.maths.size())).u32(136);
  for (const auto& m : s.maths) w.u32(m.word0).u32(m.word4).text(m.expression, 128);
  w.u32(u32(s.timers.size())).u32(16);
  for (const auto& t : s.timers) w.u32(t[0]).u32(t[1]).u32(t[2]).u32(t[3]);
  w.u32(u32(s.groups.size())).u32(2592).u32(32).u32(80);
  for (const auto& g : s.groups) writeGroup(w, g);
  w.u32(u32(s.marks.size())).u32(32);
  for (const auto& m : s.marks) w.u16(m.kind).u16(m.word2).u32(m.word4).u64(m.value8).text(m.message, 16);
  w.raw(s.referenceIdentifier);
  w.u32(u32(s.referenceFiles.size()));
  for (std::int64_t r : s.referenceFiles) w.i64(r);
  w.u32(u32(s.units.size()));
  // The patched header size counts every byte from offset 0 through the unit count.
  w.patchU32(4, u32(w.size()));
}

// Widths of the FIFO's channels in position order.
std::vector<int> fifoWidths(const QnFileDescription& s, std::size_t unit, std::size_t fifo) {
  std::vector<const QnChannelDescription*> members;
  for (const auto& c : s.channels) {
    if (c.unitIndex == unit && c.fifoIndex == fifo) members.push_back(&c);
  }
  std::stable_sort(members.begin(), members.end(),
                   [](auto* a, auto* b) { return a->position < b->position; });
  std::vector<int> widths;
  for (auto* c : members) widths.push_back(c->width);
  return widths;
}

void writeSlot(ByteWriter& w, const QnSlot& slot, int width) {
  w.u16(slot.alarmWord);
  // A 2-byte channel takes the low 16 bits of the value and every other width is written as 4
  // bytes, so for widths 2 and 4 a slot is 2 + width bytes.
  if (width == 2) {
    w.u16(static_cast<std::uint16_t>(slot.value));
  } else {
    w.u32(slot.value);
  }
}

void writeScan(ByteWriter& w, const QnFifoDescription& f, const QnScan& scan, const std::vector<int>& widths) {
  if (f.pcTimes) w.i64(scan.pcTime);
  if (f.qnTimes) w.i32(scan.seconds).i32(scan.milliseconds);
  if (scan.slots.size() != widths.size()) throw std::invalid_argument("scan slots do not match the FIFO's channels");
  for (std::size_t c = 0; c < widths.size(); ++c) writeSlot(w, scan.slots[c], widths[c]);
  w.zeros(f.scanPadding);
}

std::vector<std::uint8_t> dataArea(const QnFifoDescription& f, const std::vector<int>& widths,
                                   Order order, std::uint32_t& scanSize) {
  ByteWriter w(order);
  scanSize = 0;
  if (f.scanWise) {
    // Example: both times, channels of width 2 and 4, and padding 2 give 8 + 8 + 2 + (2 + 2) + (2
    // + 4) = 28 bytes per slot.
    std::size_t size = (f.pcTimes ? 8 : 0) + (f.qnTimes ? 8 : 0) + f.scanPadding;
    for (int width : widths) size += 2 + static_cast<std::size_t>(width);
    scanSize = u32(size);
    const std::size_t slots = f.ringSlots ? f.ringSlots : f.scans.size();
    std::vector<std::vector<std::uint8_t>> ring(slots, std::vector<std::uint8_t>(size, kUnusedSlotFill));
    for (std::size_t i = 0; i < f.scans.size(); ++i) {
      ByteWriter scan(order);
      writeScan(scan, f, f.scans[i], widths);
      // Scans fill slots from ringStart onward, wrapping: 4 slots, ringStart 3 and three scans put
      // them in slots 3, 0 and 1, leaving slot 2 filled with kUnusedSlotFill. More scans than
      // slots overwrite earlier ones.
      ring[(f.ringStart + i) % slots] = scan.take();
    }
    for (const auto& slot : ring) w.raw(slot);
    return w.take();
  }
  // Channel-wise layout: all PC times, then all QN times, then for each channel its slots from
  // every scan. scanSize stays 0, and a scan short of slots throws std::out_of_range from at().
  if (f.pcTimes) {
    for (const auto& scan : f.scans) w.i64(scan.pcTime);
  }
  if (f.qnTimes) {
    for (const auto& scan : f.scans) w.i32(scan.seconds).i32(scan.milliseconds);
  }
  for (std::size_t c = 0; c < widths.size(); ++c) {
    for (const auto& scan : f.scans) writeSlot(w, scan.slots.at(c), widths[c]);
  }
  return w.take();
}

std::vector<std::uint8_t> fifoBlock(const QnFileDescription& s, std::size_t unit, std::size_t fifo) {
  const QnFifoDescription& f = s.units[unit].fifos[fifo];
  std::uint32_t scanSize = 0;
  const auto data = dataArea(f, fifoWidths(s, unit, fifo), s.order, scanSize);
  const bool empty = f.scans.empty();
  ByteWriter w(s.order);
  // The size word counts itself, the 72-byte header and the data.
  w.u32(u32(4 + kFifoHeaderLength + data.size()));
  w.u32(u32(kFifoHeaderLength));
  w.u32((f.scanWise ? 0x01u : 0u) | (f.pcTimes ? 0x10u : 0u) | (f.qnTimes ? 0x20u : 0u));
  w.u32(f.word8).u32(f.samplingInterval);
  // Example: firstScanNumber 10 with three scans gives 10 and 12; with no scans both are -1.
  w.i64(empty ? -1 : f.firstScanNumber);
  w.i64(empty ? -1 : f.firstScanNumber + static_cast<std::int64_t>(f.scans.size()) - 1);
  for (std::int32_t t : f.times32And40) w.i32(t);
  // Measured from after the size word, the times sit at 32 and 40 and these words at 48 to 68,
  // ending the header at 72.
  w.u32(f.word48).u32(f.word52).u32(scanSize).u32(0).u32(f.ringStart).u32(0);
  w.raw(data);
  return w.take();
}

}  // namespace

QnBuiltFile buildQnFile(const QnFileDescription& recording) {
  ByteWriter w(recording.order);
  writeHeaderArea(w, recording);
  QnBuiltFile built;
  built.headerSize = w.size();
  for (std::size_t u = 0; u < recording.units.size(); ++u) {
    const QnUnitDescription& unit = recording.units[u];
    std::vector<std::vector<std::uint8_t>> blocks;
    std::size_t fifoBytes = 0;
    for (std::size_t f = 0; f < unit.fifos.size(); ++f) {
      blocks.push_back(fifoBlock(recording, u, f));
      fifoBytes += blocks.back().size();
    }
    // The unit size counts its own 4 bytes, the 24-byte header (length, word4, serial number,
    // word16, FIFO count) and the FIFO blocks.
    w.u32(u32(4 + kUnitHeaderLength + fifoBytes));
    w.u32(u32(kUnitHeaderLength)).u32(unit.word4).i64(unit.serialNumber).u32(unit.word16);
    w.u32(u32(unit.fifos.size()));
    built.fifoDataOffsets.emplace_back();
    for (const auto& block : blocks) {
      // A block's data area starts after its size word and its 72-byte header.
      built.fifoDataOffsets.back().push_back(w.size() + 4 + kFifoHeaderLength);
      w.raw(block);
    }
  }
  built.bytes = w.take();
  return built;
}

std::int64_t qnSerialNumber(std::string_view text) {
  constexpr std::size_t kCharacters = 9;
  constexpr int kBits = 7;
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < text.size() && i < kCharacters; ++i) {
    // Character i lands at bit 7 × (8 − i): the first at 56 and the ninth at 0; further characters
    // are ignored.
    value |= std::uint64_t{static_cast<unsigned char>(text[i])} << (kBits * (kCharacters - 1 - i));
  }
  return static_cast<std::int64_t>(value);
}

}  // namespace qm::testsupport
