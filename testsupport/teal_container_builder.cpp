/*
 * Builds the byte image of a Teal container for tests and reads one back. Each block body type has
 * a writeBody overload that appends its fields big-endian and reports whether a CRC word follows.
 * buildTealBlock dispatches on the body variant and runs the spec's hooks around the CRC, and
 * buildTealContainer lays the blocks out at 4-byte steps after the header, the directory and the
 * information area. The directory and the area form one stream with one CRC word, and that stream
 * and each padded block are passed through the key stream separately. decodeTealContainer reverses
 * this from the stored header words and directory entries, and the sample functions return
 * filled-in descriptions.
 */
#include "testsupport/teal_container_builder.h"

#include <algorithm>
#include <stdexcept>

#include "testsupport/key_stream.h"

namespace qm::testsupport {
namespace {

// Bytes taken by the defined information fields: 16 + 4 + 8 + 4 + 2 + 1 + 1 + 2 = 38.
constexpr std::size_t kInfoFields = 38;
// Bytes taken by the configuration fields up to the end of text2 at 160 + 16; the CRC word comes
// after them.
constexpr std::size_t kConfigFields = 176;
// Offset in the login block where the per-user state bytes begin.
constexpr std::size_t kLoginStates = 272;

// Rounds up to the next multiple of 4: 6 gives 8, 8 stays 8, 0 stays 0.
std::size_t roundedUp4(std::size_t n) { return (n + 3) / 4 * 4; }

ByteWriter& stamp(ByteWriter& w, const std::vector<std::uint8_t>& time) {
  // Rejects any time that is not exactly 8 bytes, so a bad sample fails the build instead of
  // shifting every later field.
  if (time.size() != 8) throw std::invalid_argument("a recorder time has 8 bytes");
  return w.raw(time);
}

// Writes exactly `width` bytes: a 6-byte detail in a 13-byte field gives 6 bytes and 7 zeros, and
// a 20-byte one keeps its first 13. Since kept is at most width, the zero count cannot go
// negative.
ByteWriter& field(ByteWriter& w, const std::vector<std::uint8_t>& bytes, std::size_t width) {
  const std::size_t kept = std::min(width, bytes.size());
  return w.raw(std::span(bytes).first(kept)).zeros(width - kept);
}

// An explicit stored count wins, so a test can store a count that disagrees with the entries
// actually written.
std::uint32_t countOf(std::size_t given, std::optional<std::uint32_t> stored) {
  return stored.value_or(static_cast<std::uint32_t>(given));
}

// Each writer writes the block up to its CRC word and says whether one follows.

bool writeBody(ByteWriter& w, const TealSignatureInfoBody& b) {
  // Short entries hold 1 + 1 + 20 + 4 + 1 + 6 = 33 bytes of fields, and long ones 1 + 1 + 20 + 8 +
  // 1 + 8 = 39.
  const std::size_t entry = b.longEntries ? 40 : 36, word = b.longEntries ? 8 : 4, text = b.longEntries ? 8 : 6;
  w.u16(static_cast<std::uint16_t>(countOf(b.entries.size(), b.count)));
  // The 8-byte block header: the u16 count, byte2, the form byte, then 4 zeros.
  w.u8(b.byte2).u8(b.formByte.value_or(b.longEntries ? 2 : 0)).zeros(4);
  for (const TealSignatureUser& u : b.entries) {
    const std::size_t start = w.size();
    w.u8(u.inUse).u8(u.byte1).text(u.name, 20).text(u.identifier, word).u8(u.state).text(u.text, text);
    // Pads each entry, measured from its own start, to the entry size: 3 zeros in the short form
    // and 1 in the long form.
    w.zeros(entry - (w.size() - start));
  }
  return true;
}

bool writeBody(ByteWriter& w, const TealSignatureStatusBody& b) {
  w.u16(static_cast<std::uint16_t>(countOf(b.entries.size(), b.count))).zeros(6);
  for (const TealSignature& s : b.entries) {
    // Each entry is 1 + 3 + 20 + 32 + 8 + 32 + 32 = 128 bytes.
    w.u8(static_cast<std::uint8_t>(s.status)).zeros(3).text(s.signer, 20).text(s.comment, 32);
    stamp(w, s.time).text(s.text, 32).zeros(32);
  }
  return true;
}

bool writeBody(ByteWriter& w, const TealLogBody& b) {
  const std::uint32_t count = countOf(b.entries.size(), b.count);
  // Both header forms are 8 bytes: a u32 count with form byte 1, or a u16 count, 2 zeros and form
  // byte 0.
  if (b.longEntries) {
    w.u32(count).u8(1).zeros(3);
  } else {
    w.u16(static_cast<std::uint16_t>(count)).zeros(2).u8(0).zeros(3);
  }
  for (const TealLogEntry& e : b.entries) {
    // The common part of an entry is 8 + 12 + 1 + 1 + 20 + 2 = 44 bytes. The long form adds
    // word44, then a 13-byte detail at 48 and 3 zeros, giving 64.
    stamp(w, e.time).u32(e.sequence).u32(e.word12).u32(e.word16);
    w.u8(static_cast<std::uint8_t>(e.inputType)).u8(static_cast<std::uint8_t>(e.action)).text(e.user, 20).zeros(2);
    if (b.longEntries) field(w.u32(e.word44), e.detail, 13).zeros(3);
  }
  return true;
}

bool writeBody(ByteWriter& w, const TealConfigBody& b) {
  w.raw(tealConfigData(b));
  return true;
}

bool writeBody(ByteWriter& w, const TealLoginBody& b) {
  // The state area reaches from 272 to one past the last user. The sample's 4 states give 276, so
  // the block is 276 bytes plus the CRC, 278 in all.
  const std::size_t states = b.userStates.empty() ? 0 : kLoginStates + b.userStates.size();
  // An explicit size counts the CRC word, so 2 is taken off. Clamping to 2 first keeps a size of 0
  // or 1 from wrapping.
  const std::size_t data = b.size ? std::max<std::size_t>(*b.size, 2) - 2 : std::max(b.table.size(), states);
  if (b.table.size() > data || states > data) {
    throw std::invalid_argument("the login table and user states do not fit the block");
  }
  std::vector<std::uint8_t> bytes = b.table;
  bytes.resize(data);
  // User states overwrite whatever table bytes lie at 272 and beyond.
  std::copy(b.userStates.begin(), b.userStates.end(), bytes.begin() + kLoginStates);
  w.raw(bytes);
  return true;
}

bool writeBody(ByteWriter& w, const TealCombineBody& b) {
  // An 8-byte header, then 64-byte file blocks: 4 + 8 + 4 + 8 + 4 + 12 + 4 + 4 + 16.
  w.u32(countOf(b.fileBlocks.size(), b.count)).u8(b.byte4).zeros(3);
  for (const TealFileBlock& f : b.fileBlocks) {
    w.u8(f.kind).u8(f.byte1).zeros(2);
    stamp(w, f.start).u32(f.firstSerial);
    stamp(w, f.end).u32(f.lastSerial).zeros(12).u32(f.logicalFirst).u32(f.logicalLast).zeros(16);
  }
  return true;
}

bool writeBody(ByteWriter& w, const TealCcBody& b) {
  w.u16(static_cast<std::uint16_t>(countOf(b.entries.size(), b.count))).zeros(6);
  for (const std::vector<std::uint8_t>& e : b.entries) field(w, e, 32);
  return true;
}

bool writeBody(ByteWriter& w, const TealDataBody& b) {
  // A data block gets no CRC from this builder because the data image carries its own CRCs.
  w.raw(buildDataImage(b.image).bytes);
  return false;
}

bool writeBody(ByteWriter& w, const TealRawBody& b) {
  w.raw(b.bytes);
  return false;
}

// Writes the 38 field bytes big-endian and then fits them to `size`. With size 42 and an empty
// tail that gives 38 bytes and 4 zeros; with size 30 it gives the first 30 bytes.
std::vector<std::uint8_t> infoArea(const TealInfoArea& a) {
  ByteWriter w(Order::Big);
  w.text(a.serial, 16).u32(a.word16).zeros(8).u32(a.word28).u16(a.word32);
  w.u8(a.processType).u8(a.saveType).u16(a.compatibilityId);
  std::vector<std::uint8_t> bytes = w.take();
  bytes.resize(std::min(a.size, kInfoFields));
  if (a.size > kInfoFields) {
    std::vector<std::uint8_t> tail = a.tail;
    tail.resize(a.size - kInfoFields);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
  }
  return bytes;
}

void appendCrc(std::vector<std::uint8_t>& bytes, std::uint16_t crc, bool broken) {
  // Flipping all 16 bits guarantees the stored word differs from the computed CRC.
  if (broken) crc ^= 0xFFFF;
  bytes.push_back(static_cast<std::uint8_t>(crc));
  // The CRC word is stored low byte first, even though the fields around it are big-endian.
  bytes.push_back(static_cast<std::uint8_t>(crc >> 8));
}

}  // namespace

TealBlockSpec tealBlock(std::uint32_t type, TealBlockBody body) {
  TealBlockSpec spec;
  spec.type = type;
  spec.body = std::move(body);
  return spec;
}

std::vector<std::uint8_t> tealConfigData(const TealConfigBody& b) {
  // 176 field bytes plus the 2-byte CRC word.
  if (b.size < kConfigFields + 2) throw std::invalid_argument("a configuration block has at least 178 bytes");
  ByteWriter w(Order::Big);
  w.zeros(5).u8(b.kind).zeros(2).u16(b.word8).zeros(2).text(b.serial, 16).zeros(32).u32(b.word60);
  w.text(b.text, 64).u8(b.byte128).u8(b.byte129).text(b.user, 20).zeros(2);
  stamp(w, b.time).text(b.text2, 16);
  // Pads the data to size - 2: size 178 adds no zeros, size 200 adds 22.
  w.zeros(b.size - 2 - w.size());
  return w.take();
}

std::vector<std::uint8_t> buildTealBlock(const TealBlockSpec& spec) {
  ByteWriter w(Order::Big);
  // The overload chosen for the body's current alternative writes it and says whether a CRC word
  // belongs after it.
  const bool withCrc = std::visit([&](const auto& body) { return writeBody(w, body); }, spec.body);
  std::vector<std::uint8_t> block = w.take();
  // beforeCrc runs before the CRC is computed, so the CRC covers its edits. afterCrc runs after,
  // so its edits break the CRC. Both hooks also run on blocks that get no CRC.
  if (spec.beforeCrc) spec.beforeCrc(block);
  if (withCrc) appendCrc(block, crc16Modbus(block), spec.breakCrc);
  if (spec.afterCrc) spec.afterCrc(block);
  return block;
}

TealContainer buildTealContainer(const TealContainerDescription& d) {
  TealContainer c;
  const std::size_t n = d.blocks.size();
  const std::vector<std::uint8_t> info = infoArea(d.info);
  // The header is 16 bytes, followed by 16 bytes per entry. With 9 blocks and a 38-byte area,
  // infoOffset is 160, crcOffset 198 and blocksOffset 200.
  c.infoOffset = kTealHeaderSize + kTealDirectoryEntrySize * n;
  c.info = info;
  c.crcOffset = c.infoOffset + info.size();
  c.blocksOffset = c.crcOffset + 2;

  std::size_t next = c.blocksOffset;
  for (const TealBlockSpec& spec : d.blocks) {
    c.plainBlocks.push_back(buildTealBlock(spec));
    const std::size_t length = c.plainBlocks.back().size();
    c.blockOffsets.push_back(next);
    // Overridden directory offsets and sizes change only what is stored. blockOffsets and the
    // layout always follow the real lengths.
    c.directory.push_back({spec.type, spec.offset.value_or(static_cast<std::uint32_t>(next)),
                           spec.size.value_or(static_cast<std::uint32_t>(length)), spec.word12});
    next += roundedUp4(length);
  }

  ByteWriter header(d.headerOrder);
  // The header words follow headerOrder, while the directory and the area below are always
  // big-endian.
  header.text(d.lead, 4).u8(d.byte4).u8(d.kind).u16(d.formatWord);
  header.i16(d.countWord.value_or(static_cast<std::int16_t>(n)));
  // The stored count and area size can be set apart from the real ones to test headers that
  // disagree with the body.
  header.i16(d.infoSizeWord.value_or(static_cast<std::int16_t>(info.size()))).u32(d.keyWord);

  ByteWriter stream(Order::Big);
  for (const TealDirectoryEntry& e : c.directory) stream.u32(e.type).u32(e.offset).u32(e.size).u32(e.word12);
  stream.raw(info);
  std::vector<std::uint8_t> plain = stream.take();
  // The header's CRC is passed to crc16Modbus as its second argument, so the header bytes count
  // toward the container CRC even though they stay unenciphered.
  appendCrc(plain, crc16Modbus(plain, crc16Modbus(header.bytes())), d.breakCrc);
  // The stream is enciphered together with its CRC word.
  applyKeyStream(plain, d.keyWord);

  c.bytes = header.take();
  c.bytes.insert(c.bytes.end(), plain.begin(), plain.end());
  for (const std::vector<std::uint8_t>& block : c.plainBlocks) {
    std::vector<std::uint8_t> stored = block;
    // Each block is zero-padded to a multiple of 4 before it is enciphered, and each gets its own
    // applyKeyStream call.
    stored.resize(roundedUp4(stored.size()));
    applyKeyStream(stored, d.keyWord);
    c.bytes.insert(c.bytes.end(), stored.begin(), stored.end());
  }
  c.bytes.insert(c.bytes.end(), d.trailing.begin(), d.trailing.end());
  return c;
}

TealContainer writeTealContainer(const std::filesystem::path& path, const TealContainerDescription& d) {
  TealContainer c = buildTealContainer(d);
  writeImage(path, c.bytes);
  return c;
}

TealContainer decodeTealContainer(const Image& bytes) {
  auto word = [&](const std::vector<std::uint8_t>& b, std::size_t at, int width) {
    std::uint32_t v = 0;
    // Reads `width` bytes big-endian. vector::at throws out_of_range when the image is too short.
    for (int i = 0; i < width; ++i) v = v << 8 | b.at(at + static_cast<std::size_t>(i));
    return v;
  };
  auto part = [&](std::size_t from, std::size_t length, std::uint32_t key, std::uint32_t position) {
    // Compares against the remaining length instead of adding from + length, so a huge offset
    // cannot wrap past the check.
    if (from > bytes.size() || length > bytes.size() - from) {
      throw std::out_of_range("a container part lies past the end");
    }
    std::vector<std::uint8_t> plain(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                                    bytes.begin() + static_cast<std::ptrdiff_t>(from + length));
    applyKeyStream(plain, key, position);
    return plain;
  };
  // The header is read big-endian, whatever order it was built in: count at 8, area size at 10,
  // key word at 12.
  const std::uint32_t key = word(bytes, 12, 4);
  const std::size_t n = word(bytes, 8, 2), infoSize = word(bytes, 10, 2);
  TealContainer c;
  c.bytes = bytes;
  c.infoOffset = kTealHeaderSize + kTealDirectoryEntrySize * n;
  c.crcOffset = c.infoOffset + infoSize;
  c.blocksOffset = c.crcOffset + 2;
  // Deciphers directory, area and CRC word as one stream starting at key position 0, matching how
  // they were enciphered together.
  const std::vector<std::uint8_t> stream = part(kTealHeaderSize, c.blocksOffset - kTealHeaderSize, key, 0);
  // The area is the stream's last infoSize + 2 bytes minus the CRC word. With 9 entries and 38
  // bytes it spans stream bytes 144 to 182.
  c.info.assign(stream.end() - static_cast<std::ptrdiff_t>(infoSize + 2), stream.end() - 2);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t at = kTealDirectoryEntrySize * i;
    const TealDirectoryEntry e{word(stream, at, 4), word(stream, at + 4, 4), word(stream, at + 8, 4),
                               word(stream, at + 12, 4)};
    c.directory.push_back(e);
    c.blockOffsets.push_back(e.offset);
    // Each block is taken at its directory offset and size, unpadded, and deciphered from position
    // 0. Its CRC is not checked here.
    c.plainBlocks.push_back(part(e.offset, e.size, key, 0));
  }
  return c;
}

Image truncatedInBlock(const TealContainer& c, std::size_t index, std::size_t into) {
  // Cuts at the block's real position, not its possibly overridden directory offset.
  return truncatedAt(c.bytes, c.blockOffsets.at(index) + into);
}

Image truncatedInDirectory(const TealContainer& c, std::size_t into) {
  return truncatedAt(c.bytes, kTealHeaderSize + into);
}

// Samples.

DataImageSpec tealDataImageSample(std::uint16_t version, bool display, std::size_t records) {
  DataImageSpec spec;
  spec.version = version;
  spec.fileKind = display ? 1 : 0;
  spec.serial = "TL0000000000001A";
  spec.word192 = 0x192;
  spec.lost = {4, 5, 6};
  DataImageChannel second;
  second.number = 1;
  second.tag = "TAG2";
  spec.channels = {DataImageChannel{}, second};
  DataImageAlarm alarm;
  alarm.onSample = 1;
  alarm.off[5] = 0xFF;  // never released
  spec.blocks = {{0x00, 1, alarmRecord(alarm, true)}};
  // A display file has two columns per channel. Record 3, column 1 holds 31.
  const std::size_t columns = display ? 4 : 2;
  for (std::size_t r = 0; r < records; ++r) {
    std::vector<std::int32_t> record;
    for (std::size_t col = 0; col < columns; ++col) record.push_back(static_cast<std::int32_t>(r * 10 + col));
    spec.records.push_back(std::move(record));
  }
  return spec;
}

namespace {

TealSignatureUser signatureUser(std::uint8_t inUse, std::string name, std::string identifier, std::uint8_t state,
                                std::string text) {
  TealSignatureUser u;
  u.inUse = inUse;
  // For example, state 2 gives 0xB2.
  u.byte1 = static_cast<std::uint8_t>(0xB0 + state);
  u.name = std::move(name);
  u.identifier = std::move(identifier);
  u.state = state;
  u.text = std::move(text);
  return u;
}

TealSignature signature(std::int8_t status, std::string signer, std::string comment, std::string text) {
  TealSignature s;
  s.status = status;
  s.signer = std::move(signer);
  s.comment = std::move(comment);
  s.text = std::move(text);
  return s;
}

TealLogEntry logEntry(std::uint32_t sequence, std::int8_t action, std::vector<std::uint8_t> detail) {
  TealLogEntry e;
  // The minute and the last stamp field carry the sequence number, so each entry's time differs.
  e.time = calendarStamp(2024, 5, 6, 7, static_cast<int>(sequence), 0, static_cast<int>(sequence));
  e.sequence = sequence;
  e.word12 = 0x1200 + sequence;
  e.word16 = 0x1600 + sequence;
  // Sequences 1 to 5 give input types 1, 2, 3, 0, 1.
  e.inputType = static_cast<std::int8_t>(sequence % 4);
  e.action = action;
  e.user = "user" + std::to_string(sequence);
  e.word44 = 0x4400 + sequence;
  e.detail = std::move(detail);
  return e;
}

}  // namespace

TealSignatureInfoBody tealSignatureInfoSample(bool longEntries) {
  TealSignatureInfoBody b;
  b.longEntries = longEntries;
  b.byte2 = 0x22;
  // The identifier and text lengths match the form's widths, 4 and 6 short or 8 and 8 long, so
  // nothing is cut.
  b.entries = {signatureUser(1, "alice", longEntries ? "ID000001" : "ID01", 0, longEntries ? "ENTRYA01" : "ENTRYA"),
               signatureUser(1, "bob", longEntries ? "ID000002" : "ID02", 2, longEntries ? "ENTRYB02" : "ENTRYB"),
               signatureUser(0, "carol", longEntries ? "ID000003" : "ID03", 0, longEntries ? "ENTRYC03" : "ENTRYC")};
  return b;
}

TealSignatureStatusBody tealSignatureStatusSample() {
  TealSignatureStatusBody b;
  b.entries = {signature(0, "alice", "checked and passed", "approved"),
               signature(1, "bob", "values out of range", "rejected"), signature(-1, "", "", "")};
  return b;
}

TealLogBody tealLogSample(bool longEntries) {
  TealLogBody b;
  b.longEntries = longEntries;
  // 13 characters fill the long-form detail field exactly. The fifth entry's empty detail leaves
  // all 13 bytes zero.
  const std::string text = "DETAILTEXT12X";
  b.entries = {logEntry(1, 0x32, {0x00, 0x01, 0x00, 0x02, 0x00, 0x03}),
               logEntry(2, 0x33, {0x0A, 0x0B, 0xEE, 0xEE, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13}),
               logEntry(3, 0x35, {0x11, 0x22, 0x33, 0x44}),
               logEntry(4, 0x41, std::vector<std::uint8_t>(text.begin(), text.end())),
               logEntry(5, 32, {})};
  return b;
}

TealConfigBody tealConfigSample() {
  TealConfigBody b;
  b.word8 = 0x0808;
  b.serial = "TLCONFIG00000001";
  b.word60 = 0x60606060;
  b.text = "configuration text";
  b.byte128 = 0x28;
  b.byte129 = 0x29;
  b.user = "configurer";
  b.text2 = "second text";
  return b;
}

TealLoginBody tealLoginSample() {
  TealLoginBody b;
  // Values wrap modulo 256: i = 40 gives 281, stored as 25.
  for (std::size_t i = 0; i < kLoginStates; ++i) b.table.push_back(static_cast<std::uint8_t>(i * 7 + 1));
  b.userStates = {0, 2, 0, 1};
  return b;
}

TealCombineBody tealCombineSample(std::size_t fileBlocks) {
  TealCombineBody b;
  b.byte4 = 0x44;
  TealFileBlock first;
  first.byte1 = 0x01;
  b.fileBlocks.push_back(first);
  // Any count above 1 still gives exactly two file blocks.
  if (fileBlocks > 1) {
    TealFileBlock second;
    second.byte1 = 0x02;
    second.start = calendarStamp(2024, 3, 2, 12, 0, 0, 3);
    second.end = calendarStamp(2024, 3, 2, 13, 0, 0, 4);
    second.firstSerial = 101;
    second.lastSerial = 150;
    second.logicalFirst = 121;
    second.logicalLast = 170;
    b.fileBlocks.push_back(second);
  }
  return b;
}

TealCcBody tealCcSample() {
  TealCcBody b;
  b.entries = {std::vector<std::uint8_t>(32, 0xC1), std::vector<std::uint8_t>(32, 0xC2)};
  return b;
}

TealContainerDescription tealContainerSample(std::uint32_t keyWord, std::uint8_t kind) {
  TealContainerDescription d;
  d.keyWord = keyWord;
  d.kind = kind;
  d.blocks = {tealBlock(kTealSignatureInfoBlock, tealSignatureInfoSample()),
              tealBlock(kTealConfigBlock, tealConfigSample()),
              tealBlock(kTealLogBlock, tealLogSample()),
              tealBlock(kTealEventBlock, TealDataBody{tealDataImageSample()}),
              tealBlock(kTealSignatureStatusBlock, tealSignatureStatusSample()),
              tealBlock(kTealLoginBlock, tealLoginSample()),
              tealBlock(kTealType8Block, TealRawBody{{8, 8, 8, 8, 8, 8}}),
              tealBlock(kTealCombineBlock, tealCombineSample()),
              tealBlock(kTealCcBlock, tealCcSample())};
  return d;
}

TealContainerDescription tealConfigFile(const TealConfigBody& config, std::uint8_t kind, const std::string& serial,
                                        std::uint16_t compatibilityId, std::uint32_t keyWord) {
  TealContainerDescription d;
  d.kind = kind;
  d.keyWord = keyWord;
  d.info.serial = serial;
  d.info.word16 = d.info.word28 = 0;
  d.info.word32 = 0;
  d.info.processType = d.info.saveType = 0;
  d.info.compatibilityId = compatibilityId;
  // 38 field bytes plus 4 zeros. With one entry, the block starts at 16 + 16 + 42 + 2 = 76.
  d.info.size = 42;
  d.blocks = {tealBlock(kTealConfigBlock, config)};
  return d;
}

}  // namespace qm::testsupport
