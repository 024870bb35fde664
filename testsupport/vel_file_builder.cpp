/*
 * Serialises a VelFileDescription into the bytes of a recording file, big-endian throughout, in
 * one of two layouts. The standard layout has a 320-byte header holding four fixed groups and no
 * directory. The extended layout has a 208-byte header, then a directory of 16-byte entries
 * pointing at the sections, and it stores groups as records. Both builders first lay out each
 * record's values and serialise the sections into separate writers, so every section offset is
 * known before the header that names it is written. Then come the header and its CRC, the channel
 * records, the sections, the ring of records and a body CRC; the returned VelBuiltFile carries the
 * bytes and each part's offset.
 */
#include "testsupport/vel_file_builder.h"

#include <algorithm>
#include <stdexcept>

namespace qm::testsupport {
namespace {

// The sizes match what the writers below emit: the standard header ends with its CRC at byte 320,
// the extended header ends with the entry count at byte 208, and writeChannel writes 64 bytes.
constexpr std::size_t kStandardHeaderSize = 320;
constexpr std::size_t kExtendedHeaderSize = 208;
constexpr std::size_t kDirectoryEntrySize = 16;
constexpr std::size_t kChannelRecordSize = 64;
constexpr std::size_t kStandardGroups = 4;
constexpr std::size_t kPlacesPerGroup = 10;
// Ring slots that hold no record keep this byte, while slots that hold a record are zeroed first.
constexpr std::uint8_t kUnusedSlotFill = 0xEE;

// Type bytes of the directory entries that buildExtended writes for non-empty sections.
enum DirectoryType : std::uint8_t { kAlarmEntry = 0, kMessageEntry = 16, kBatchEntry = 32, kGroupEntry = 48 };

std::uint32_t u32(std::size_t v) { return static_cast<std::uint32_t>(v); }

// The top bit of kind is ignored when testing for a math channel; math values take 4 bytes and all
// others 2.
bool isMath(const VelChannelDescription& c) { return (c.kind & 0x7F) == kVelMathKind; }
std::size_t widthOf(const VelChannelDescription& c) { return isMath(c) ? 4 : 2; }

// The fields both layouts share, bytes 0 to 75 of the header.
void writeHeaderStart(ByteWriter& w, const VelFileDescription& s, std::uint8_t formatByte,
                      std::uint32_t totalWritten) {
  // Bytes 0 to 7 are the fixed bytes with format, model and kind; 8 to 11 are the two words; 12 to
  // 59 are serial and message. Bytes 60 to 71 hold word60, word64 and the total count, and 72 to
  // 75 hold the three conditions and a zero. Both layouts continue at byte 76.
  w.u8(0x75).u8(formatByte).u8('K').u8('R').u8(0).u8(s.model).u8(static_cast<std::uint8_t>(s.kind)).u8(0);
  w.u16(s.layoutWord).i16(s.word10);
  w.text(s.serial, 16).text(s.fileMessage, 32);
  w.u32(s.word60).u32(s.word64).u32(totalWritten);
  w.u8(static_cast<std::uint8_t>(s.timeChange)).u8(static_cast<std::uint8_t>(s.divideCondition));
  w.u8(static_cast<std::uint8_t>(s.startCondition)).u8(0);
}

// Bytes 84 to 115: the ring's geometry, the interval and the trigger time.
void writeRingFields(ByteWriter& w, const VelFileDescription& s, std::size_t recordSize,
                     std::uint32_t recordsKept) {
  // recordsKept, not recordCount, is the ring's slot count here; oldestSlot names the slot that
  // holds the oldest record.
  w.i16(static_cast<std::int16_t>(s.channels.size())).i16(static_cast<std::int16_t>(recordSize));
  w.u32(s.blockSize).u32(recordsKept).u32(s.oldestSlot).u32(s.triggerPosition);
  w.u8(0).u8(s.intervalUnit).i16(s.intervalValue);
  w.raw(s.triggerTime);
}

// Writes 64 bytes per channel. offset is the byte position of the channel's first value within a
// record, as computed by valueOffsets.
void writeChannel(ByteWriter& w, const VelChannelDescription& c, std::size_t offset) {
  w.i32(c.scaleLow).i32(c.scaleHigh).i16(c.zoneLow).i16(c.zoneHigh);
  w.i16(c.number).i16(static_cast<std::int16_t>(offset));
  w.u8(c.kind).u8(0).u8(c.scaleType).u8(c.decimals);
  w.text(c.unit, 6).text(c.tag, 16).u8(c.colour).u8(c.displayFlag).zeros(8);
  w.i16(c.logLow).i16(c.logHigh).zeros(8);
}

void writeAlarm(ByteWriter& w, const VelAlarmDescription& a, VelLayoutKind layout) {
  // Both layouts give the alarm a 4-byte head. The standard one keeps channel, level and type in
  // one byte each and pads with a zero; the extended one widens the channel to 16 bits.
  if (layout == VelLayoutKind::Standard) {
    w.u8(static_cast<std::uint8_t>(a.channel)).u8(static_cast<std::uint8_t>(a.level));
    w.u8(static_cast<std::uint8_t>(a.type)).u8(0);
  } else {
    w.i16(a.channel).u8(static_cast<std::uint8_t>(a.level)).u8(static_cast<std::uint8_t>(a.type));
  }
  w.raw(a.onTime).u32(a.onRecord).raw(a.offTime).u32(a.offRecord);
}

void writeMessage(ByteWriter& w, const VelMessageDescription& m) {
  w.text(m.text, 16).raw(m.time).u32(m.record);
  w.u8(static_cast<std::uint8_t>(m.number)).u8(static_cast<std::uint8_t>(m.entryKind));
  w.text(m.user, 16).zeros(2);
}

void writeBatch(ByteWriter& w, const VelBatchDescription& b) {
  w.u8(static_cast<std::uint8_t>(b.startedBy)).text(b.startUser, 16);
  w.u8(static_cast<std::uint8_t>(b.stoppedBy)).text(b.stopUser, 16);
  w.u8(0).u8(b.texts ? 1 : 0);
  w.text(b.application, 16).text(b.supervisor, 16).text(b.manager, 16).text(b.name, 16);
  w.i16(b.number).text(b.commentUser, 16);
  // The batch record's length depends on how many comments the description holds, at 32 bytes
  // each.
  for (const auto& comment : b.comments) w.text(comment, 32);
  w.raw(b.commentTime).zeros(34);
}

// Extended group record: the in-use flag, then exactly ten places as 16-bit values with -1 for
// unused ones (places beyond ten are dropped), then the name, mark flags and mark positions.
void writeGroupRecord(ByteWriter& w, const VelGroupDescription& g) {
  w.u8(0).u8(g.inUse ? 1 : 0);
  for (std::size_t p = 0; p < kPlacesPerGroup; ++p) w.i16(p < g.places.size() ? g.places[p] : -1);
  w.text(g.name, 16);
  w.u8(g.marksShown[0] ? 1 : 0).u8(g.marksShown[1] ? 1 : 0).u8(0).u8(0).zeros(4);
  w.i16(g.markPositions[0]).i16(g.markPositions[1]).i16(0).i16(0);
}

// The four groups of the standard header, bytes 118 to 285.
void writeStandardGroups(ByteWriter& w, const std::vector<VelGroupDescription>& groups) {
  // The standard header stores all four groups field by field: all mark flags, 16 zero bytes, all
  // mark positions, all places at one byte each with 0xFF for unused ones, then all names. That is
  // 168 bytes in all. Fewer than four groups are padded with default-constructed groups.
  if (groups.size() > kStandardGroups) throw std::invalid_argument("the standard layout has four groups");
  std::vector<VelGroupDescription> all = groups;
  all.resize(kStandardGroups);
  for (const auto& g : all) w.u8(g.marksShown[0] ? 1 : 0).u8(g.marksShown[1] ? 1 : 0).u8(0).u8(0);
  w.zeros(16);
  for (const auto& g : all) w.i16(g.markPositions[0]).i16(g.markPositions[1]).i16(0).i16(0);
  for (const auto& g : all) {
    for (std::size_t p = 0; p < kPlacesPerGroup; ++p) {
      w.u8(p < g.places.size() ? static_cast<std::uint8_t>(g.places[p]) : 0xFF);
    }
  }
  for (const auto& g : all) w.text(g.name, 16);
}

struct Sections {
  std::vector<std::uint8_t> alarms, messages, batch, groups;
};

// Each section is serialised on its own so its length is known before the offsets are computed.
// Groups become records only in the extended layout; the standard layout keeps them in its header.
Sections sectionBytes(const VelFileDescription& s) {
  Sections out;
  ByteWriter a(Order::Big), m(Order::Big), b(Order::Big), g(Order::Big);
  for (const auto& alarm : s.alarms) writeAlarm(a, alarm, s.layout);
  for (const auto& message : s.messages) writeMessage(m, message);
  if (s.batch) writeBatch(b, *s.batch);
  if (s.layout == VelLayoutKind::Extended) {
    for (const auto& group : s.groups) writeGroupRecord(g, group);
  }
  out.alarms = a.take();
  out.messages = m.take();
  out.batch = b.take();
  out.groups = g.take();
  return out;
}

// A display recording keeps two values per channel, others one. Each channel sits at its explicit
// offset or right after the previous channel's values, and the record size is the furthest end
// plus padding. Example: a 2-byte channel and a math channel in a display file get offsets 0 and 4
// and ends 4 and 12, so with no padding the record is 12 bytes.
std::vector<std::size_t> valueOffsets(const VelFileDescription& s, std::size_t& recordSize) {
  const std::size_t values = s.kind == VelFileKind::Display ? 2 : 1;
  std::vector<std::size_t> offsets;
  std::size_t next = 0;
  std::size_t end = 0;
  for (const auto& c : s.channels) {
    const std::size_t at =
        c.valueOffset ? static_cast<std::size_t>(static_cast<std::uint16_t>(*c.valueOffset)) : next;
    offsets.push_back(at);
    // next follows the channel just placed, so a channel after one with an explicit offset
    // continues from that channel's end.
    next = at + values * widthOf(c);
    end = std::max(end, next);
  }
  recordSize = end + s.recordPadding;
  return offsets;
}

// Writes the low width bytes of v, most significant first: 0x01020304 with width 2 gives 03 04,
// and -1 with width 2 gives FF FF.
void putBig(std::uint8_t* p, std::uint32_t v, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * (width - 1 - i)));
}

// Lays out recordsKept slots of recordSize bytes and fills recordCount of them, starting at
// oldestSlot and wrapping. With 5 slots, oldest slot 3 and 4 records, records 0 to 3 land in slots
// 3, 4, 0 and 1, and slot 2 keeps the unused fill. The first check forbids records without slots,
// so the modulo never divides by zero.
std::vector<std::uint8_t> ring(const VelFileDescription& s, const std::vector<std::size_t>& offsets,
                               std::size_t recordSize, std::uint32_t recordsKept) {
  if (s.recordCount > recordsKept) throw std::invalid_argument("more records than the ring keeps");
  if (recordsKept > 0 && s.oldestSlot >= recordsKept) throw std::invalid_argument("oldest slot outside the ring");
  std::vector<std::uint8_t> bytes(recordSize * recordsKept, kUnusedSlotFill);
  const std::size_t values = s.kind == VelFileKind::Display ? 2 : 1;
  for (std::uint32_t k = 0; k < s.recordCount; ++k) {
    std::uint8_t* record = bytes.data() + ((s.oldestSlot + k) % recordsKept) * recordSize;
    // A used slot is zeroed so its padding and gaps read 0, unlike unused slots.
    std::fill(record, record + recordSize, 0);
    for (std::size_t c = 0; c < s.channels.size(); ++c) {
      const std::size_t width = widthOf(s.channels[c]);
      for (std::size_t v = 0; v < values; ++v) {
        const std::size_t column = values * c + v;
        // Without a value function, record k and value column c give k * 100 + c, where columns
        // count values across channels. The second value of the second channel in a display file
        // is column 3, so record 2 holds 203 there.
        const std::int32_t value = s.value ? s.value(k, column) : static_cast<std::int32_t>(k * 100 + column);
        const std::size_t at = offsets[c] + v * width;
        if (at + width > recordSize) throw std::invalid_argument("a value lies outside the record");
        putBig(record + at, static_cast<std::uint32_t>(value), width);
      }
    }
  }
  return bytes;
}

// Appends the body: the ring, then the body CRC over everything from `bodyFrom`.
void finish(ByteWriter& w, std::vector<std::uint8_t> data, std::size_t bodyFrom, VelBuiltFile& built) {
  // dataAt is where the ring begins, right after the header, channels and sections written so far.
  built.dataAt = w.size();
  w.raw(data);
  w.crc16From(bodyFrom);
  built.bytes = w.take();
}

// An entry that points at a named section gets that section's computed offset, and its own offset
// is ignored; VelSection::None keeps the raw offset given.
std::size_t sectionAt(const VelBuiltFile& b, VelSection section, std::uint32_t offset) {
  switch (section) {
    case VelSection::Alarms:
      return b.alarmsAt;
    case VelSection::Messages:
      return b.messagesAt;
    case VelSection::Batch:
      return b.batchAt;
    case VelSection::Groups:
      return b.groupsAt;
    case VelSection::None:
      break;
  }
  return offset;
}

// Each entry is 16 bytes: the type, three pattern bytes, a 32-bit offset, a 32-bit count and four
// pattern bytes.
void writeEntry(ByteWriter& w, std::uint8_t type, std::size_t offset, std::uint32_t count) {
  // Bytes 1-3 and 12-15 are kept with the entry but unused; a pattern shows a reader taking them.
  w.u8(type).u8(0xA1).u8(0xA2).u8(0xA3).u32(u32(offset)).u32(count).u32(0xB1B2B3B4);
}

// Standard layout: the header and its CRC, channels from byte 320, then alarms, messages, batch
// and the ring. This layout has no room for directory entries, so any requested entry throws.
VelBuiltFile buildStandard(const VelFileDescription& s, std::uint32_t total, std::uint32_t kept) {
  if (!s.entriesBefore.empty() || !s.entriesAfter.empty()) {
    throw std::invalid_argument("the standard layout has no directory");
  }
  std::size_t recordSize = 0;
  const auto offsets = valueOffsets(s, recordSize);
  const Sections sections = sectionBytes(s);

  VelBuiltFile built;
  built.recordSize = recordSize;
  built.channelsAt = kStandardHeaderSize;
  built.alarmsAt = built.channelsAt + kChannelRecordSize * s.channels.size();
  built.messagesAt = built.alarmsAt + sections.alarms.size();
  built.batchAt = built.messagesAt + sections.messages.size();
  const std::size_t dataAt = built.batchAt + sections.batch.size();
  // dataAt goes into a 16-bit header field at byte 82, so larger offsets are refused.
  if (dataAt > 0xFFFF) throw std::invalid_argument("the standard layout's data offset is 16 bits");

  ByteWriter w(Order::Big);
  // A zero formatByte falls back to the layout's default.
  writeHeaderStart(w, s, s.formatByte ? s.formatByte : 0x20, total);
  w.zeros(6).u16(static_cast<std::uint16_t>(dataAt));
  writeRingFields(w, s, recordSize, kept);
  w.zeros(2);
  writeStandardGroups(w, s.groups);
  w.i16(static_cast<std::int16_t>(s.alarms.size())).i16(static_cast<std::int16_t>(s.messages.size()));
  w.i16(s.batch ? 1 : 0);
  w.u8(s.tagSwitch).u8(s.code293).u8(static_cast<std::uint8_t>(s.secondIntervalCount)).u8(s.secondIntervalUnit);
  w.zeros(22);
  w.crc16From(0);

  for (std::size_t c = 0; c < s.channels.size(); ++c) writeChannel(w, s.channels[c], offsets[c]);
  w.raw(sections.alarms).raw(sections.messages).raw(sections.batch);
  // The body CRC starts at byte 320, so it covers the channels, sections and ring but not the
  // header.
  finish(w, ring(s, offsets, recordSize, kept), kStandardHeaderSize, built);
  return built;
}

// Extended layout: directory entries go in the order entriesBefore, one per non-empty section,
// then entriesAfter. All offsets are computed before writing so that sectionAt can resolve every
// entry. Channels start after the 208-byte header, 16 bytes per entry and four bytes of filler and
// CRC: 244 for two entries.
VelBuiltFile buildExtended(const VelFileDescription& s, std::uint32_t total, std::uint32_t kept) {
  std::size_t recordSize = 0;
  const auto offsets = valueOffsets(s, recordSize);
  const Sections sections = sectionBytes(s);

  struct Regular {
    std::uint8_t type;
    VelSection section;
    std::uint32_t count;
  };
  std::vector<Regular> regular;
  if (!s.alarms.empty()) regular.push_back({kAlarmEntry, VelSection::Alarms, u32(s.alarms.size())});
  if (!s.messages.empty()) regular.push_back({kMessageEntry, VelSection::Messages, u32(s.messages.size())});
  if (s.batch) regular.push_back({kBatchEntry, VelSection::Batch, 1});
  if (!s.groups.empty()) regular.push_back({kGroupEntry, VelSection::Groups, u32(s.groups.size())});
  const std::size_t entries = s.entriesBefore.size() + regular.size() + s.entriesAfter.size();

  VelBuiltFile built;
  built.recordSize = recordSize;
  built.directoryAt = kExtendedHeaderSize;
  built.channelsAt = kExtendedHeaderSize + kDirectoryEntrySize * entries + 4;
  built.alarmsAt = built.channelsAt + kChannelRecordSize * s.channels.size();
  built.messagesAt = built.alarmsAt + sections.alarms.size();
  built.batchAt = built.messagesAt + sections.messages.size();
  built.groupsAt = built.batchAt + sections.batch.size();
  const std::size_t dataAt = built.groupsAt + sections.groups.size();

  ByteWriter w(Order::Big);
  writeHeaderStart(w, s, s.formatByte ? s.formatByte : 0x80, total);
  // Here the data offset is a full 32-bit field at bytes 80 to 83.
  w.zeros(4).u32(u32(dataAt));
  writeRingFields(w, s, recordSize, kept);
  // Fills bytes 116 to 183 so that the flag bytes land at 184 and the entry count at 206.
  w.zeros(2 + 66);
  w.u8(s.tagSwitch).u8(s.code293).u8(static_cast<std::uint8_t>(s.secondIntervalCount)).u8(s.secondIntervalUnit);
  w.zeros(18).u16(static_cast<std::uint16_t>(entries));
  for (const auto& e : s.entriesBefore) writeEntry(w, e.type, sectionAt(built, e.points, e.offset), e.count);
  for (const auto& e : regular) writeEntry(w, e.type, sectionAt(built, e.section, 0), e.count);
  for (const auto& e : s.entriesAfter) writeEntry(w, e.type, sectionAt(built, e.points, e.offset), e.count);
  w.u8(0x5A).u8(0x5A);  // not used, covered by the header CRC
  // This CRC covers the header and the whole directory, from byte 0.
  w.crc16From(0);

  for (std::size_t c = 0; c < s.channels.size(); ++c) writeChannel(w, s.channels[c], offsets[c]);
  w.raw(sections.alarms).raw(sections.messages).raw(sections.batch).raw(sections.groups);
  // The body CRC starts at the channels, right after the header CRC.
  finish(w, ring(s, offsets, recordSize, kept), built.channelsAt, built);
  return built;
}

}  // namespace

// Total written and records kept default to recordCount. With 3 records and no overrides the ring
// has 3 full slots; with recordsKept 5, two slots keep the unused fill.
VelBuiltFile buildVelFile(const VelFileDescription& recording) {
  const std::uint32_t total = recording.totalWritten.value_or(recording.recordCount);
  const std::uint32_t kept = recording.recordsKept.value_or(recording.recordCount);
  return recording.layout == VelLayoutKind::Standard ? buildStandard(recording, total, kept)
                                                     : buildExtended(recording, total, kept);
}

std::vector<std::uint8_t> invalidVelStamp() { return calendarStamp(2024, 3, 1, 12, 0, 0x80); }

}  // namespace qm::testsupport
