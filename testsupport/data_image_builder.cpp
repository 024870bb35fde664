/*
 * Lays out a data image in two passes. First every offset is computed from the spec. Then the
 * big-endian header, block directory, channel records, block bytes and record ring are written,
 * and resealedDataImage fills both CRC words. The returned offsets let tests aim damage at known
 * fields. The record writers produce one block's record bytes to hand to a DataImageBlock.
 */
#include "testsupport/data_image_builder.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace qm::testsupport {
namespace {

constexpr std::size_t kChannelRecord = 64;

// Every time field is 8 bytes; a stamp of any other length throws instead of shifting the later
// fields.
ByteWriter& stamp(ByteWriter& w, const std::vector<std::uint8_t>& time) {
  if (time.size() != 8) throw std::invalid_argument("a recorder time has 8 bytes");
  return w.raw(time);
}

// Data type 6 is 32-bit; every other type is 16-bit.
std::size_t widthOf(const DataImageChannel& c) { return c.dataType == 6 ? 4 : 2; }

}  // namespace

BuiltDataImage buildDataImage(const DataImageSpec& spec) {
  // Versions 17 and 18 use 16-byte directory entries with 32-bit fields; version 16 uses 8-byte
  // entries with 16-bit fields.
  const bool longEntries = spec.version >= 17;
  // Version 18 adds three 32-bit lost counts, giving 220 header bytes instead of 208.
  const std::size_t headerSize = spec.version == 18 ? 220 : 208;
  const std::size_t entrySize = longEntries ? 16 : 8;
  const bool display = spec.fileKind == 1;
  const std::size_t perChannel = display ? 2 : 1;

  // Packed value offsets unless a channel names its own.
  std::vector<std::size_t> valueOffsets;
  std::size_t recordSize = 0;
  for (const auto& c : spec.channels) {
    // An unset offset packs after the furthest end so far. For example, a display file with a
    // 16-bit then a 32-bit channel gets offsets 0 and 4 and a record size of 4 + 8 = 12. The
    // maximum keeps the size when a named offset lies earlier.
    const std::size_t at = c.valueOffset ? *c.valueOffset : recordSize;
    valueOffsets.push_back(at);
    recordSize = std::max(recordSize, at + widthOf(c) * perChannel);
  }

  BuiltDataImage built;
  built.recordSize = recordSize;
  built.directoryEnd = headerSize + entrySize * spec.blocks.size();
  // Example: version 16 with two blocks gives D = 208 + 2 × 8 = 224, followed by a zero word and
  // the header CRC, so the channel table starts at 228.
  built.channelTable = built.directoryEnd + 4;
  std::size_t next = built.channelTable + kChannelRecord * spec.channels.size();
  // Block offsets come from the real byte lengths, not from an overridden size.
  for (const auto& b : spec.blocks) {
    built.blockOffsets.push_back(next);
    next += b.bytes.size();
  }
  built.dataArea = next;
  const std::uint32_t kept = static_cast<std::uint32_t>(spec.records.size());

  ByteWriter w(Order::Big);
  w.u8(0x75).u8(spec.kind).u8('K').u8('R').u8(0).u8(spec.model).u8(spec.fileKind).u8(0);
  w.u16(spec.version).u16(spec.word10).text(spec.serial, 16).text(spec.message, 32);
  w.u32(spec.count60).u32(spec.count64).u32(spec.totalSamples.value_or(kept));
  w.u8(spec.byte72).u8(spec.stopReason).u8(spec.startReason).u8(0);
  w.u16(static_cast<std::uint16_t>(built.channelTable)).u16(0);
  // Version 16 keeps the data area in this 16-bit field; versions 17 and 18 write zero here and
  // the 32-bit offset at byte 188.
  w.u16(longEntries ? 0 : static_cast<std::uint16_t>(built.dataArea));
  w.i16(static_cast<std::int16_t>(spec.channels.size())).i16(static_cast<std::int16_t>(recordSize)).u16(0);
  w.u32(0).u32(kept).u32(spec.ringStart).u32(spec.samplesBefore);
  w.u8(0).u8(spec.intervalUnit).i16(spec.intervalValue);
  stamp(w, spec.start).u16(0).text(spec.headerText, 64).u16(0);
  w.u8(spec.tagSwitch).u8(spec.byte185).u8(spec.periodCount).u8(spec.periodUnit);
  if (longEntries) {
    w.u32(static_cast<std::uint32_t>(built.dataArea)).u32(spec.word192);
    if (spec.version == 18) {
      w.u32(spec.lost[0]).u32(spec.lost[1]).u32(spec.lost[2]);
      w.zeros(10).u16(static_cast<std::uint16_t>(spec.blocks.size()));
    } else {
      w.zeros(10).u16(static_cast<std::uint16_t>(spec.blocks.size()));
    }
  } else {
    w.zeros(18).u16(static_cast<std::uint16_t>(spec.blocks.size()));
  }

  for (std::size_t i = 0; i < spec.blocks.size(); ++i) {
    const auto& b = spec.blocks[i];
    // An overridden size reaches only the directory, so a block can claim more or fewer bytes than
    // actually follow it.
    const std::uint32_t size = b.size.value_or(static_cast<std::uint32_t>(b.bytes.size()));
    if (longEntries) {
      w.u8(b.type).zeros(3).u32(static_cast<std::uint32_t>(built.blockOffsets[i]));
      w.u32(static_cast<std::uint32_t>(b.count)).u32(size);
    } else {
      w.u8(b.type).u8(0).u16(static_cast<std::uint16_t>(built.blockOffsets[i]));
      w.i16(static_cast<std::int16_t>(b.count)).u16(static_cast<std::uint16_t>(size));
    }
  }
  w.u16(0).u16le(0);  // the header CRC is written by the seal

  for (std::size_t i = 0; i < spec.channels.size(); ++i) {
    const auto& c = spec.channels[i];
    w.i32(c.scaleMin).i32(c.scaleMax).i16(c.spanLow).i16(c.spanHigh).i16(c.number);
    w.u16(static_cast<std::uint16_t>(valueOffsets[i])).u8(c.dataType).u8(0).u8(c.scaleType).u8(c.decimals);
    w.text(c.unit, 6).text(c.tag, 16).u8(c.colour).u8(c.colourFlag).u8(0).u8(c.byte45).u16(0).u32(0);
    w.i16(c.exponentLow).i16(c.exponentHigh).zeros(8);
  }
  for (const auto& b : spec.blocks) w.raw(b.bytes);

  // The ring: data index r lies in slot (r + ring start) mod kept.
  std::vector<std::uint8_t> ring(kept * recordSize);
  for (std::uint32_t r = 0; r < kept; ++r) {
    // Example: 5 records with ring start 3 put data indexes 0 to 4 in slots 3, 4, 0, 1, 2; with no
    // records the loop never runs, so the modulo never divides by zero.
    const std::size_t slot = (r + spec.ringStart) % kept;
    ByteWriter record(Order::Big);
    record.zeros(recordSize);
    const auto& values = spec.records[r];
    for (std::size_t i = 0; i < spec.channels.size(); ++i) {
      for (std::size_t k = 0; k < perChannel; ++k) {
        const std::size_t column = i * perChannel + k;
        // Missing columns are written as zero; extra ones are ignored.
        const std::int32_t v = column < values.size() ? values[column] : 0;
        // A display channel's second value lies one width after its first.
        const std::size_t at = valueOffsets[i] + k * widthOf(spec.channels[i]);
        if (widthOf(spec.channels[i]) == 4) record.patchU32(at, static_cast<std::uint32_t>(v));
        else record.patchU16(at, static_cast<std::uint16_t>(v));
      }
    }
    std::copy(record.bytes().begin(), record.bytes().end(), ring.begin() + static_cast<std::ptrdiff_t>(slot * recordSize));
  }
  // The trailing zero word holds the place of the body CRC.
  w.raw(ring).u16le(0);
  built.bytes = resealedDataImage(w.take(), built.directoryEnd);
  return built;
}

Image resealedDataImage(Image image, std::size_t directoryEnd) {
  // The header CRC covers bytes 0 up to D + 2, its own word excluded, and is stored low byte
  // first.
  const std::uint16_t header = crc16Modbus({image.data(), directoryEnd + 2});
  image[directoryEnd + 2] = static_cast<std::uint8_t>(header);
  image[directoryEnd + 3] = static_cast<std::uint8_t>(header >> 8);
  const std::size_t bodyEnd = image.size() - 2;
  // The body CRC covers from the channel table to just before the last two bytes; the image must
  // be laid out as buildDataImage makes it.
  const std::uint16_t body = crc16Modbus({image.data() + directoryEnd + 4, bodyEnd - (directoryEnd + 4)});
  image[bodyEnd] = static_cast<std::uint8_t>(body);
  image[bodyEnd + 1] = static_cast<std::uint8_t>(body >> 8);
  return image;
}

Image withWord16(Image image, std::size_t offset, std::uint16_t value) {
  // High byte first; at() throws for an offset past the end.
  image.at(offset) = static_cast<std::uint8_t>(value >> 8);
  image.at(offset + 1) = static_cast<std::uint8_t>(value);
  return image;
}

Image withWord32(Image image, std::size_t offset, std::uint32_t value) {
  image = withWord16(std::move(image), offset, static_cast<std::uint16_t>(value >> 16));
  return withWord16(std::move(image), offset + 2, static_cast<std::uint16_t>(value));
}

DataImageChannel dataImageChannel(std::int16_t number, std::string tag, std::string unit, std::uint8_t decimals) {
  DataImageChannel c;
  c.number = number;
  c.tag = std::move(tag);
  c.unit = std::move(unit);
  c.decimals = decimals;
  return c;
}

std::vector<std::uint8_t> alarmRecord(const DataImageAlarm& a, bool longForm) {
  ByteWriter w(Order::Big);
  // The short form is 28 bytes (2 + 1 + 1 + 8 + 4 + 8 + 4); the long form adds 36 for 64 in all.
  w.i16(a.channel).u8(static_cast<std::uint8_t>(a.level)).u8(static_cast<std::uint8_t>(a.type));
  stamp(w, a.on).u32(a.onSample);
  stamp(w, a.off).u32(a.offSample);
  if (longForm) {
    stamp(w, a.ack).u32(a.ackSample).text(a.user, 20).u8(static_cast<std::uint8_t>(a.source)).zeros(3);
  }
  return w.take();
}

std::vector<std::uint8_t> alarmRecords(const std::vector<DataImageAlarm>& alarms, bool longForm) {
  std::vector<std::uint8_t> bytes;
  for (const DataImageAlarm& a : alarms) {
    const std::vector<std::uint8_t> record = alarmRecord(a, longForm);
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

std::vector<std::uint8_t> messageRecord(const DataImageMessage& m, std::size_t size) {
  ByteWriter w(Order::Big);
  const auto a = static_cast<std::uint8_t>(m.attributeA);
  const auto c = static_cast<std::uint8_t>(m.attributeC);
  // The 68-byte form is 32 + 8 + 4 + 3 + 20 + 1; the 52- and 48-byte forms use 16-byte text and
  // user. Only the 68-byte form writes attributeA, and only the 52-byte form writes attributeB as
  // 16 bits. Any other size gives the 48-byte form.
  if (size == 68) {
    w.text(m.text, 32);
    stamp(w, m.time).u32(m.sample).u8(a).u8(static_cast<std::uint8_t>(m.attributeB)).u8(c).text(m.user, 20).u8(0);
  } else if (size == 52) {
    w.text(m.text, 16);
    stamp(w, m.time).u32(m.sample).i16(m.attributeB).u8(c).u8(0).text(m.user, 16).zeros(4);
  } else {
    w.text(m.text, 16);
    stamp(w, m.time).u32(m.sample).u8(static_cast<std::uint8_t>(m.attributeB)).u8(c).text(m.user, 16).zeros(2);
  }
  return w.take();
}

std::vector<std::uint8_t> messageRecords(const std::vector<DataImageMessage>& messages, std::size_t size) {
  std::vector<std::uint8_t> bytes;
  for (const DataImageMessage& m : messages) {
    const std::vector<std::uint8_t> record = messageRecord(m, size);
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

std::vector<std::uint8_t> batchRecord(const DataImageBatch& b, bool layoutB) {
  ByteWriter w(Order::Big);
  // Layout B takes 452 bytes, with 20-byte users, 64-byte texts, a 32-bit number and all three
  // users and times.
  if (layoutB) {
    w.u8(static_cast<std::uint8_t>(b.startKind)).text(b.startUser, 20);
    w.u8(static_cast<std::uint8_t>(b.stopKind)).text(b.stopUser, 20);
    w.u8(b.textsPresent).u8(b.numberValid);
    for (const auto& t : b.texts) w.text(t, 64);
    w.text(b.name, 32).i32(b.number);
    for (const auto& u : b.users) w.text(u, 20);
    for (const auto& c : b.comments) w.text(c, 32);
    for (const auto& t : b.times) stamp(w, t);
  } else {
    // Layout A takes 222 bytes: 16-byte users and texts, a zero byte before textsPresent and no
    // numberValid, a 16-bit number, and only users[0] and times[0].
    w.u8(static_cast<std::uint8_t>(b.startKind)).text(b.startUser, 16);
    w.u8(static_cast<std::uint8_t>(b.stopKind)).text(b.stopUser, 16).u8(0).u8(b.textsPresent);
    for (const auto& t : b.texts) w.text(t, 16);
    w.text(b.name, 16).i16(static_cast<std::int16_t>(b.number)).text(b.users[0], 16);
    for (const auto& c : b.comments) w.text(c, 32);
    stamp(w, b.times[0]);
  }
  return w.take();
}

std::vector<std::uint8_t> eventRecord(const DataImageEvent& e) {
  ByteWriter w(Order::Big);
  // 32 bytes: number, three bytes, three zeros, then the on and off times, each with its sample.
  w.i16(e.number);
  for (auto b : e.bytes) w.u8(static_cast<std::uint8_t>(b));
  w.zeros(3);
  stamp(w, e.on).u32(e.onSample);
  stamp(w, e.off).u32(e.offSample);
  return w.take();
}

std::vector<std::uint8_t> controlModeRecord(const DataImageControlMode& m) {
  ByteWriter w(Order::Big);
  w.i16(m.word0).u16(m.word2);
  for (auto b : m.modes) w.u8(b);
  // Five zeros put the time at byte 20, for 32 bytes in all.
  w.zeros(5);
  stamp(w, m.time).u32(m.sample);
  return w.take();
}

std::vector<std::uint8_t> loopRecord(const DataImageLoop& l) {
  ByteWriter w(Order::Big);
  w.i16(l.word).u8(static_cast<std::uint8_t>(l.byte)).zeros(5).text(l.first, 8).u8(0).text(l.second, 8).zeros(3);
  return w.take();
}

std::vector<std::uint8_t> groupTable(const std::vector<DataImageGroup>& groups) {
  ByteWriter w(Order::Big);
  // 520 bytes in four areas per group g: switches at 4g, marks at 80 + 8g, members at 160 + 20g,
  // name at 360 + 16g; group 2 uses 8, 96, 200 and 392.
  w.zeros(520);
  std::vector<std::uint8_t> bytes = w.take();
  auto put16 = [&](std::size_t at, std::uint16_t v) {
    bytes[at] = static_cast<std::uint8_t>(v >> 8);
    bytes[at + 1] = static_cast<std::uint8_t>(v);
  };
  for (std::size_t g = 0; g < 10; ++g) {
    // Groups past the tenth are dropped; an empty slot gets default values, so its members read
    // 0xFFFF.
    const DataImageGroup group = g < groups.size() ? groups[g] : DataImageGroup{};
    bytes[4 * g] = group.switchA;
    bytes[4 * g + 1] = group.switchB;
    put16(80 + 8 * g, group.markA);
    put16(82 + 8 * g, group.markB);
    for (std::size_t i = 0; i < 10; ++i) put16(160 + 20 * g + 2 * i, group.members[i]);
    // Names are cut at 16 bytes; unused name bytes stay zero.
    for (std::size_t i = 0; i < 16 && i < group.name.size(); ++i) bytes[360 + 16 * g + i] = static_cast<std::uint8_t>(group.name[i]);
  }
  return bytes;
}

std::vector<std::uint8_t> groupRecord(const DataImageGroup& g) {
  ByteWriter w(Order::Big);
  // One group in 52 bytes: the table's fields in sequence, with zero padding.
  w.u8(g.switchA).u8(g.switchB).zeros(6).u16(g.markA).u16(g.markB).zeros(4);
  for (auto m : g.members) w.u16(m);
  w.text(g.name, 16);
  return w.take();
}

}  // namespace qm::testsupport
