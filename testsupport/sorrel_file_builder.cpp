/*
 * Writes fixed-layout files. A 216-byte common record comes first, followed by the channel, group
 * and message tables, the batch record, optional extensions, the sample-data information, the
 * alarm table and the data table. Each section writer appends to a ByteWriter and ends with a CRC
 * computed from the section's start. Most writers close through finish, which also patches the
 * section's size word. buildSorrelFixedFile writes the sections before the common record, because
 * that record must carry the sample-information offset, and it records each section's offset.
 * withCommonByte and withSectionWord edit a finished image and restore its CRC.
 */
#include "testsupport/sorrel_file_builder.h"

#include <numeric>

namespace qm::testsupport {
namespace {

// Sections pass kTail - 2, six zero bytes, to finish; crc16From then adds the 2-byte CRC.
constexpr std::size_t kTail = 8;  // table tails: 6 spare bytes and the CRC
constexpr std::uint32_t kRecordChannel = 88, kRecordGroup = 96, kRecordMessage = 104, kRecordAlarm = 32;
constexpr std::uint32_t kBatchSize = 832;

// Writes the section's tail and CRC, then its size word at `start`.
void finish(ByteWriter& w, std::size_t start, std::size_t tailZeros, std::size_t sizeAt = 0) {
  w.zeros(tailZeros);
  w.patchU32(start + sizeAt, static_cast<std::uint32_t>(w.size() - start + 2));
  w.crc16From(start);
}

// The default is firstSample + dataCount - 1. It is computed unsigned, so it wraps instead of
// overflowing, and a dataCount of 0 gives firstSample - 1.
std::int64_t lastSampleOf(const SorrelFileDescription& d) {
  return d.lastSample.value_or(static_cast<std::int64_t>(static_cast<std::uint64_t>(d.firstSample) +
                                                         static_cast<std::uint64_t>(d.dataCount) - 1));
}

std::int32_t intervalMsOf(const SorrelFileDescription& d) {
  // Unit 1 is read as seconds, so a value of 2 gives 2000 ms. Any other unit is taken as
  // milliseconds.
  return d.intervalUnit == 1 ? d.intervalValue * 1000 : d.intervalValue;
}

// Record p is counted back from lastTime by (dataCount - 1 - p) intervals, so the last record
// falls on lastTime itself. For example, with lastTime 1700000000 s plus 250 ms, a 1000 ms
// interval and 3 records, record 0 gets 1699999998 s and 250 ms. The result always has unit 1000
// and a millisecond value.
SorrelTime defaultRecordTime(const SorrelFileDescription& d, std::int32_t p) {
  const std::int64_t ms = std::int64_t{d.lastTime.seconds} * 1000 + (d.lastTime.unit == 1 ? d.lastTime.value * 1000 : d.lastTime.value) -
                          std::int64_t{intervalMsOf(d)} * (d.dataCount - 1 - p);
  SorrelTime t;
  t.seconds = static_cast<std::uint32_t>(ms / 1000);
  t.unit = 1000;
  t.value = static_cast<std::int16_t>(ms % 1000);
  return t;
}

}  // namespace

// Display files hold two values per channel (k = 0 and 1); other kinds hold one.
int valuesPerChannel(SorrelFileKind kind) { return kind == SorrelFileKind::Display ? 2 : 1; }

// Offsets are packed from 8, just after the 8-byte record time. Each channel advances the cursor
// by width × values per channel, so two 2-byte display channels land at 8 and 12. An explicit
// valueOffset replaces that channel's offset but does not move the cursor.
std::vector<std::size_t> valueOffsets(const SorrelFileDescription& d) {
  std::vector<std::size_t> offsets;
  std::size_t at = 8;
  for (const SorrelChannel& c : d.channels) {
    offsets.push_back(c.valueOffset ? static_cast<std::size_t>(*c.valueOffset) : at);
    at += c.width() * static_cast<std::size_t>(valuesPerChannel(d.kind));
  }
  return offsets;
}

namespace {

// An explicit size wins. Otherwise the size reaches the end of the farthest channel's values, and
// is never less than the 8 bytes of the time.
std::size_t recordSizeOf(const SorrelFileDescription& d) {
  if (d.recordSize) return *d.recordSize;
  std::size_t size = 8;
  const auto offsets = valueOffsets(d);
  for (std::size_t c = 0; c < d.channels.size(); ++c) {
    size = std::max(size, offsets[c] + d.channels[c].width() * static_cast<std::size_t>(valuesPerChannel(d.kind)));
  }
  return size;
}

}  // namespace

void writeSorrelTime(ByteWriter& w, const SorrelTime& t, std::uint16_t timeForm) {
  if (timeForm == 0) {
    // Calendar bytes are cut or zero-padded to 8, so both time forms take 8 bytes.
    std::vector<std::uint8_t> bytes = t.calendar;
    bytes.resize(8);
    w.raw(bytes);
  } else {
    // Seconds-form times follow the byte order only with time form 1.
    const Order order = w.order();
    // The previous order is restored afterwards, so later fields keep the file's order.
    if (timeForm != 1) w.setOrder(Order::Little);
    w.u32(t.seconds).u16(t.unit).i16(t.value);
    w.setOrder(order);
  }
}

void writeSorrelCommonRecord(ByteWriter& w, const SorrelFileDescription& d, std::uint32_t sampleInfoAt) {
  const std::size_t start = w.size();
  // The byte-order byte is 1 for big-endian and 0 otherwise.
  w.text("KREC", 4).u8(0).u8(0x5A).u8(d.order == Order::Big ? 1 : 0).u8(0xA5);
  w.u32(d.classWord).u32(d.commonVersion).u32(sampleInfoAt).u32(d.commonLength);
  w.u32(d.time24Seconds).u16(d.time24Unit).i16(d.time24Value);
  w.raw(d.bytes32);
  w.u32(d.word40).u32(static_cast<std::uint32_t>(d.kind)).u32(d.modelWord).u16(d.timeForm).i16(d.field54);
  w.u32(d.word56).u32(d.word60).i16(d.field64).i16(d.field66).i16(d.startCondition).i16(d.dividingCondition);
  w.text(d.fileMessage, 72).text(d.serial, 24).text(d.text168, 16);
  w.u32(184).i16(d.field188).zeros(2).u32(192).u32(196).u32(200).u32(204);
  w.u32(d.withExtensions ? 1 : 0).zeros(2);
  w.crc16From(start);
}

void writeSorrelChannelTable(ByteWriter& w, const SorrelFileDescription& d) {
  const std::size_t start = w.size();
  // The 24-byte header holds the size placeholder that finish patches, then the version, 8, the
  // count and the record size. One record adds up to the 88 bytes of kRecordChannel.
  w.u32(0).u32(d.channelTableVersion).u32(8).u32(static_cast<std::uint32_t>(d.channels.size())).u32(kRecordChannel).zeros(4);
  const auto offsets = valueOffsets(d);
  for (std::size_t i = 0; i < d.channels.size(); ++i) {
    const SorrelChannel& c = d.channels[i];
    w.u32(c.flags).i16(c.number).i16(c.field6).text(c.tag, 24).text(c.unit, 8);
    // The stored offset is the one valueOffsets gives, which is also where writeSorrelDataTable
    // places the values.
    w.i16(c.field40).i16(static_cast<std::int16_t>(offsets[i])).i16(c.decimals).zeros(2);
    w.i32(c.logLow).i32(c.logHigh).i32(c.scaleLow).i32(c.scaleHigh).i16(c.rawLow).i16(c.rawHigh).u32(c.colour);
    w.i16(72).i16(74).i32(76).i16(c.displayFlag).zeros(2).i32(84);
  }
  finish(w, start, kTail - 2);
}

void writeSorrelGroupTable(ByteWriter& w, const SorrelFileDescription& d) {
  const std::size_t start = w.size();
  w.u32(0).u32(d.groupTableVersion).u32(8).u32(static_cast<std::uint32_t>(d.groups.size())).u32(d.slotsPerGroup);
  w.u32(kRecordGroup);
  for (const SorrelGroup& g : d.groups) {
    // kRecordGroup is written as the record size; the record itself is 32 bytes, plus 2 per slot
    // and 8 per mark.
    w.i16(g.number).i16(g.valid).zeros(4).text(g.name, 24);
    for (std::int16_t s : g.slots) w.i16(s);
    for (const SorrelMark& m : g.marks) w.i16(m.flag).i16(m.raw).u32(0);
  }
  finish(w, start, kTail - 2);
}

void writeSorrelMessageTable(ByteWriter& w, const SorrelFileDescription& d) {
  const std::size_t start = w.size();
  const auto count = static_cast<std::uint32_t>(d.messages.size());
  // The first count includes the spare slots; the second counts only the messages written. Each
  // record comes to the 104 bytes of kRecordMessage.
  w.u32(0).u32(d.messageTableVersion).u32(count + d.spareMessageSlots).u32(count).u32(16).u32(kRecordMessage);
  for (const SorrelMessage& m : d.messages) {
    w.u32(m.word0).u32(m.word4);
    writeSorrelTime(w, m.time, d.timeForm);
    w.i64(m.sample).u64(m.groupMask).zeros(4).i16(m.entryKind).i16(m.number).text(m.text, 40).text(m.user, 24);
  }
  w.zeros(std::size_t{d.spareMessageSlots} * kRecordMessage);
  finish(w, start, kTail - 2);
}

void writeSorrelBatch(ByteWriter& w, const SorrelFileDescription& d) {
  const std::size_t start = w.size();
  const SorrelBatch& b = d.batch;
  // The size word is the constant kBatchSize, not the number of bytes written, and it is not
  // patched. The record ends with six zero bytes and a CRC.
  w.u32(kBatchSize).u32(d.batchVersion).i16(b.startKind).i16(b.stopKind).zeros(4);
  w.text(b.startUser, 24).text(b.stopUser, 24).i16(b.present).i16(b.field66).i32(b.number);
  for (const auto& [title, text] : b.descriptions) w.text(title, 24).text(text, 32);
  w.text(b.name, 40);
  for (const auto& c : b.comments) {
    writeSorrelTime(w, c.time, d.timeForm);
    w.text(c.user, 24).text(c.text, 56);
  }
  w.zeros(6);
  w.crc16From(start);
}

void writeSorrelExtensions(ByteWriter& w, const SorrelFileDescription& d) {
  using Type = SorrelExtension::Type;
  for (const SorrelExtension& e : d.extensions) {
    const std::size_t start = w.size();
    switch (e.type) {
      case Type::HostNames:
        // Each extension starts with a 16-byte header (size placeholder, type, version, 0), and
        // the known types then add 16 bytes of counts.
        w.u32(0).u32(0x1000001).u32(e.version).u32(0);
        w.u32(static_cast<std::uint32_t>(e.hostNames.size())).u32(e.entryLength).u32(0).u32(0);
        for (const std::string& h : e.hostNames) w.text(h, e.entryLength);
        finish(w, start, kTail - 2);
        break;
      case Type::TagList:
        w.u32(0).u32(0x1000002).u32(e.version).u32(0);
        w.u32(static_cast<std::uint32_t>(e.tags.size())).u32(e.entryLength).u32(e.listKind).u32(0);
        for (const SorrelTagEntry& t : e.tags) {
          // The tag text fills the entry after its two words, or is empty when entryLength is
          // below 8.
          w.u32(t.kind).u32(t.number).text(t.text, e.entryLength >= 8 ? e.entryLength - 8 : 0);
        }
        finish(w, start, kTail - 2);
        break;
      case Type::Descriptions: {
        w.u32(0).u32(0x1000003).u32(e.version).u32(0);
        w.u32(static_cast<std::uint32_t>(e.rows.size())).u32(static_cast<std::uint32_t>(e.columnWidths.size()));
        for (std::uint32_t width : e.columnWidths) w.u32(width);
        // An odd number of column widths gets one zero word added after the widths.
        if (e.columnWidths.size() % 2) w.u32(0);
        for (const auto& row : e.rows) {
          // Rows with fewer cells than columns get empty text in the missing columns.
          for (std::size_t c = 0; c < e.columnWidths.size(); ++c) w.text(c < row.size() ? row[c] : "", e.columnWidths[c]);
        }
        finish(w, start, kTail - 2);
        break;
      }
      case Type::Colours:
        w.u32(0).u32(0x1000004).u32(e.version).u32(0).u32(0).u32(0);
        for (std::uint32_t c : e.colours) w.u32(c);
        finish(w, start, kTail - 2);
        break;
      case Type::Unknown:
        // Unknown extensions store their true size and get no tail or CRC.
        w.u32(static_cast<std::uint32_t>(16 + e.unknownBody.size())).u32(e.unknownType).u32(e.version).u32(0);
        w.raw(e.unknownBody);
        break;
    }
  }
  // A 16-byte record of type 0x1FFFFFF closes the extension list, even when the list is empty.
  w.u32(16).u32(0x1FFFFFF).u32(0).u32(0);
}

void writeSorrelSampleInfo(ByteWriter& w, const SorrelFileDescription& d) {
  const std::size_t start = w.size();
  // The entry count defaults to the channel count. Entries beyond the channels write zero states;
  // a smaller count drops the later channels' states.
  const std::uint16_t entries = d.stateEntries.value_or(static_cast<std::uint16_t>(d.channels.size()));
  w.u32(0).u32(d.sampleInfoVersion).u32(0).i16(static_cast<std::int16_t>(d.intervalUnit)).i16(d.intervalValue);
  writeSorrelTime(w, d.firstTime, d.timeForm);
  writeSorrelTime(w, d.lastTime, d.timeForm);
  w.i64(d.firstSample).i64(lastSampleOf(d)).i64(d.thirdSample).i64(d.triggerSample).i32(d.dataCount).u32(68);
  w.u16(entries).zeros(6);
  for (std::size_t e = 0; e < entries; ++e) {
    for (int k = 0; k < 4; ++k) w.i16(e < d.channels.size() ? d.channels[e].initialStates[static_cast<std::size_t>(k)] : 0);
  }
  // Here the size word is at offset 8, and the tail is 30 zero bytes before the CRC.
  finish(w, start, 32 - 2, 8);
}

void writeSorrelAlarmTable(ByteWriter& w, const SorrelFileDescription& d) {
  const std::size_t start = w.size();
  // Each record comes to 4 + 2 + 2 + 8 + 8 + 4 × 2 = 32 bytes, matching kRecordAlarm.
  w.u32(0).u32(d.alarmTableVersion).u32(8).u32(static_cast<std::uint32_t>(d.alarms.size())).u32(kRecordAlarm).zeros(4);
  for (const SorrelAlarm& a : d.alarms) {
    w.u32(0).u16(a.channel).zeros(2);
    writeSorrelTime(w, a.time, d.timeForm);
    w.i64(a.sample).i16(a.status).i16(a.levelBits).i16(a.type).i16(30);
  }
  finish(w, start, kTail - 2);
}

void writeSorrelDataTable(ByteWriter& w, const SorrelFileDescription& d) {
  const std::size_t start = w.size();
  const std::size_t recordSize = recordSizeOf(d);
  const auto offsets = valueOffsets(d);
  // The 16-byte header is why buildSorrelFixedFile puts the first record at dataTable + 16.
  w.u32(0).u32(d.dataTableVersion).u32(static_cast<std::uint32_t>(recordSize)).zeros(4);
  const int perChannel = valuesPerChannel(d.kind);
  ByteWriter record(w.order());
  for (std::int32_t p = 0; p < d.dataCount; ++p) {
    // Each record is built in a fresh writer: the time, zeros up to recordSize, then each value
    // patched in at its channel offset plus k × width.
    record = ByteWriter(w.order());
    writeSorrelTime(record, d.recordTime ? d.recordTime(p) : defaultRecordTime(d, p), d.timeForm);
    record.zeros(recordSize - 8);
    for (std::size_t c = 0; c < d.channels.size(); ++c) {
      for (int k = 0; k < perChannel; ++k) {
        const std::size_t at = offsets[c] + static_cast<std::size_t>(k) * d.channels[c].width();
        const std::int32_t v = d.value(c, p, k);
        // A value that would run past the record end is dropped. Widths other than 2, 4 and 8
        // leave their bytes zero.
        if (at + d.channels[c].width() > recordSize) continue;
        if (d.channels[c].width() == 4) {
          record.patchU32(at, static_cast<std::uint32_t>(v));
        } else if (d.channels[c].width() == 2) {
          record.patchU16(at, static_cast<std::uint16_t>(v));
        } else if (d.channels[c].width() == 8) {
          // The 32-bit value is sign-extended to 8 bytes.
          record.patchU64(at, static_cast<std::uint64_t>(std::int64_t{v}));
        }
      }
    }
    w.raw(record.bytes());
  }
  // There is no tail, so the size word covers the header, the records and the CRC.
  finish(w, start, 0);
}

SorrelFixedFile buildSorrelFixedFile(const SorrelFileDescription& d) {
  SorrelFixedFile f;
  ByteWriter w(d.order);
  // The common record names where the sample-data information starts, so
  // the sections before it are written first and the record put in front.
  ByteWriter body(d.order);
  // Offsets are counted from 216, the size of the common record that goes in front.
  f.layout.channelTable = 216;
  writeSorrelChannelTable(body, d);
  f.layout.groupTable = 216 + body.size();
  writeSorrelGroupTable(body, d);
  f.layout.messageTable = 216 + body.size();
  writeSorrelMessageTable(body, d);
  f.layout.batch = 216 + body.size();
  writeSorrelBatch(body, d);
  f.layout.extensions = 216 + body.size();
  // When extensions are left out, their offset equals the sample-information offset.
  if (d.withExtensions) writeSorrelExtensions(body, d);
  f.layout.sampleInfo = 216 + body.size();
  writeSorrelSampleInfo(body, d);
  f.layout.alarmTable = 216 + body.size();
  writeSorrelAlarmTable(body, d);
  f.layout.dataTable = 216 + body.size();
  f.layout.dataRecords = f.layout.dataTable + 16;
  f.layout.recordSize = recordSizeOf(d);
  writeSorrelDataTable(body, d);
  // The common record is written first, into the front writer, with the now-known offset, and the
  // body follows it.
  writeSorrelCommonRecord(w, d, static_cast<std::uint32_t>(f.layout.sampleInfo));
  w.raw(body.bytes());
  f.layout.end = w.size();
  f.bytes = w.take();
  return f;
}

namespace {

// Rewrites the little-endian CRC of the `covered` bytes from `start`, stored right after them.
void recrc(std::vector<std::uint8_t>& image, std::size_t start, std::size_t covered) {
  const std::uint16_t crc = crc16Modbus(std::span(image).subspan(start, covered));
  image.at(start + covered) = static_cast<std::uint8_t>(crc);
  image.at(start + covered + 1) = static_cast<std::uint8_t>(crc >> 8);
}

}  // namespace

std::vector<std::uint8_t> withCommonByte(std::vector<std::uint8_t> image, std::size_t offset, std::uint8_t value) {
  image.at(offset) = value;
  // The common record's CRC covers its first 214 bytes, so the record stays valid after the edit.
  recrc(image, 0, 214);
  return image;
}

// The section size is read at sizeAt in the given order, and the value is written at offset in
// that same order. The CRC is then recomputed over size - 2 bytes, since the size includes the
// CRC. The size word itself is left unchanged.
std::vector<std::uint8_t> withSectionWord(std::vector<std::uint8_t> image, Order order, std::size_t section,
                                          std::size_t offset, std::uint32_t value, std::size_t sizeAt) {
  std::uint32_t size = 0;
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t byte = image.at(section + sizeAt + static_cast<std::size_t>(i));
    size |= order == Order::Big ? byte << (8 * (3 - i)) : byte << (8 * i);
  }
  for (int i = 0; i < 4; ++i) {
    const int shift = 8 * (order == Order::Big ? 3 - i : i);
    image.at(section + offset + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(value >> shift);
  }
  recrc(image, section, size - 2);
  return image;
}

// Channels are numbered from 1 with tags TAG1, TAG2 and so on. The single group lists at most the
// first 16 channels.
SorrelFileDescription sorrelSample(std::size_t channels, std::int32_t records) {
  SorrelFileDescription d;
  for (std::size_t c = 0; c < channels; ++c) {
    SorrelChannel ch;
    ch.number = static_cast<std::int16_t>(c + 1);
    ch.tag = "TAG" + std::to_string(c + 1);
    ch.unit = "mV";
    d.channels.push_back(ch);
  }
  SorrelGroup g;
  g.number = 1;
  g.name = "Group 1";
  for (std::size_t c = 0; c < channels && c < 16; ++c) g.slots[c] = static_cast<std::int16_t>(c + 1);
  d.groups.push_back(g);
  d.dataCount = records;
  d.lastTime.seconds = 1700000000;
  d.lastTime.value = 250;
  return d;
}

}  // namespace qm::testsupport
