/*
 * Builds typed-block files. buildSorrelBlockFile writes the 40-byte header with its own CRC, then
 * appends each block. Each block comes from buildBlock, which writes a 16-byte block header, picks
 * the writeBody overload for the variant's body, patches the size word and fills the block CRC,
 * with the two damage hooks around that step. Every block and the end marker go through
 * applyKeyStream with the file's key word before they are appended. sorrelBlockSample fills a
 * description with one block of each kind.
 */
#include "testsupport/sorrel_block_file_builder.h"

#include "testsupport/key_stream.h"

namespace qm::testsupport {
namespace {

// The last two of these bytes are overwritten by the CRC that buildBlock stores.
constexpr std::size_t kTail = 8;  // spare bytes and the block CRC

// The body is 4 + 4 + L + 4 bytes, then 2 bytes held for the CRC. With the sample's three-byte
// field that is 17 bytes, making a 33-byte block.
void writeBody(ByteWriter& w, const SorrelProcessTypeBody& b, std::uint32_t) {
  w.u32(b.word16).u32(static_cast<std::uint32_t>(b.field.size())).raw(b.field).u32(b.processType);
  w.zeros(2);  // CRC
}

void writeBody(ByteWriter& w, const SorrelLoginBody& b, std::uint32_t) {
  // With the default widths this gives 8 + 24 + 16 + 24 + 12 = 84, exactly what one user writes. A
  // larger record is zero-padded; a smaller one is stored as given, but the users still overrun
  // it.
  const std::uint32_t record = b.recordSize.value_or(8 + b.n1 + b.n2 + b.n3 + 12);
  w.u32(0).u32(b.n1).u32(b.n3).u32(b.n2).u32(static_cast<std::uint32_t>(b.users.size())).u32(record);
  for (const SorrelLoginUser& u : b.users) {
    const std::size_t start = w.size();
    w.u32(u.word0).u32(u.word4).text(u.first, b.n1).text(u.second, b.n2).text(u.third, b.n3);
    w.u32(u.firstWord).u32(u.enabled).u32(u.thirdWord);
    if (w.size() - start < record) w.zeros(record - (w.size() - start));
  }
  w.zeros(kTail);
}

void writeBody(ByteWriter& w, const SorrelBlock3Body& b, std::uint32_t) {
  const std::size_t start = w.size();
  // The fixed bytes put marker39 at payload offset 39 and the text at 40. The payload is then
  // zero-filled to 110 and ends with CR LF at 112.
  w.text("KREC", 4).u8(0x0D).u8(0x0A).zeros(31).u8(0x21).u8(0x20).u8(b.marker39).text(b.text, 16);
  w.zeros(110 - (w.size() - start)).u8(0x0D).u8(0x0A);
  // Padding reaches payloadSize (default 160), which includes the CRC, but nothing is trimmed when
  // payloadSize is below 112.
  if (w.size() - start < b.payloadSize) w.zeros(b.payloadSize - (w.size() - start));
}

void writeBody(ByteWriter& w, const SorrelLogBody& b, std::uint32_t timeForm) {
  // With defaults, 32 + 24 + 24 = 80. The fixed part of an entry is 1 + 3 + 4 + 8 + 8 (time) + 4 +
  // 4 = 32 bytes.
  const std::uint32_t slot = b.slotSize.value_or(32 + b.textWidth + b.valueWidth);
  std::uint32_t slots = b.spareSlots;
  // Each entry takes one slot plus one per sub-entry. The sample's three entries, the second with
  // two subs, give 5 slots.
  for (const SorrelLogEntry& e : b.entries) slots += 1 + static_cast<std::uint32_t>(e.subs.size());
  w.u32(b.textWidth).u32(b.valueWidth).u32(slots).u32(slot);
  auto pad = [&](std::size_t start) {
    if (w.size() - start < slot) w.zeros(slot - (w.size() - start));
  };
  for (const SorrelLogEntry& e : b.entries) {
    const std::size_t start = w.size();
    // The first byte is the number of slots this entry occupies.
    w.u8(static_cast<std::uint8_t>(1 + e.subs.size())).zeros(3).i32(e.firstWord).zeros(8);
    writeSorrelTime(w, e.time, static_cast<std::uint16_t>(timeForm));
    w.i32(e.secondWord).i32(e.code).text(e.text, b.textWidth);
    const std::size_t value = w.size();
    // The value area takes u32s, then u16s, then raw bytes, in that order, and is zero-padded to
    // V. It is not cut when longer.
    for (std::uint32_t v : e.u32s) w.u32(v);
    for (std::uint16_t v : e.u16s) w.u16(v);
    w.raw(e.raw);
    if (w.size() - value < b.valueWidth) w.zeros(b.valueWidth - (w.size() - value));
    pad(start);
    for (const SorrelSubEntry& s : e.subs) {
      const std::size_t sub = w.size();
      // A sub-slot has 16 fixed bytes before its data, which is why the data is limited to R - 16
      // bytes.
      w.zeros(4).i32(s.value).zeros(8).raw(s.data);
      pad(sub);
    }
  }
  w.zeros(std::size_t{b.spareSlots} * slot);
  w.zeros(kTail);
}

void writeBody(ByteWriter& w, const SorrelSignatureBody& b, std::uint32_t timeForm) {
  // The default is 8 + 24 + 40 + 8 = 80. A slot writes the state, 4 zero bytes, both texts and the
  // 8-byte time.
  const std::uint32_t slot = b.slotSize.value_or(8 + b.s1 + b.s2 + 8);
  w.u32(b.s1).u32(b.s2).u32(static_cast<std::uint32_t>(b.slots.size())).u32(slot);
  for (const SorrelSignatureSlot& s : b.slots) {
    const std::size_t start = w.size();
    w.i32(s.state).zeros(4).text(s.first, b.s1).text(s.second, b.s2);
    writeSorrelTime(w, s.time, static_cast<std::uint16_t>(timeForm));
    if (w.size() - start < slot) w.zeros(slot - (w.size() - start));
  }
  w.zeros(kTail);
}

void writeBody(ByteWriter& w, const SorrelBlock6Body& b, std::uint32_t) {
  w.i16(b.first).i16(b.second).i32(b.third);
  w.u32(b.l1).text(b.text1, b.l1).u32(b.l2).text(b.text2, b.l2).u32(b.l3).text(b.text3, b.l3);
  w.i32(b.fourth).zeros(4).u32(static_cast<std::uint32_t>(b.entries.size()));
  // Each entry takes 4 + 4 + 128 = 136 bytes.
  for (const SorrelBlock6Entry& e : b.entries) w.i32(e.value).zeros(4).text(e.text, 128);
  w.zeros(kTail);
}

void writeBody(ByteWriter& w, const SorrelBlock11Body& b, std::uint32_t timeForm) {
  w.i32(b.value).u32(b.length);
  writeSorrelTime(w, b.time, static_cast<std::uint16_t>(timeForm));
  w.zeros(b.length);
  w.zeros(kTail);
}

// The sections follow the file's byte order and time form.
void writeBody(ByteWriter& w, const SorrelDataBody& b, std::uint32_t timeForm) {
  // Works on a copy, so the section writers see the file's order and time form instead of the
  // sample's.
  SorrelFileDescription d = b.data;
  d.order = w.order();
  d.timeForm = static_cast<std::uint16_t>(timeForm);
  // Zero goes where the fixed-layout file stores the sample-information offset.
  writeSorrelCommonRecord(w, d, 0);
  writeSorrelChannelTable(w, d);
  writeSorrelGroupTable(w, d);
  writeSorrelMessageTable(w, d);
  writeSorrelBatch(w, d);
  writeSorrelExtensions(w, d);
  writeSorrelSampleInfo(w, d);
  writeSorrelAlarmTable(w, d);
  writeSorrelDataTable(w, d);
}

void writeBody(ByteWriter& w, const SorrelRawBody& b, std::uint32_t) { w.raw(b.body); }

std::vector<std::uint8_t> buildBlock(const SorrelBlockSpec& spec, Order order, std::uint32_t timeForm) {
  ByteWriter w(order);
  // The size word is a placeholder. The fourth word is always little-endian, whatever the block's
  // order.
  w.u32(0).u32(spec.type).u32(spec.version).u32le(spec.fourthWord);
  std::visit([&](const auto& body) { writeBody(w, body, timeForm); }, spec.body);
  // The size covers the whole block, header and CRC included.
  w.patchU32(0, static_cast<std::uint32_t>(w.size()));
  std::vector<std::uint8_t> block = w.take();
  if (spec.beforeCrc) spec.beforeCrc(block);
  const bool sectioned = std::holds_alternative<SorrelDataBody>(spec.body);
  // Data blocks are skipped because each of their sections already ends in its own CRC.
  if (!sectioned && block.size() >= 2) {
    // The CRC-16/Modbus covers everything but the last two bytes and is stored low byte first in
    // both byte orders.
    const std::uint16_t crc = crc16Modbus(std::span(block).first(block.size() - 2));
    block[block.size() - 2] = static_cast<std::uint8_t>(crc);
    block[block.size() - 1] = static_cast<std::uint8_t>(crc >> 8);
  }
  if (spec.afterCrc) spec.afterCrc(block);
  return block;
}

}  // namespace

SorrelBlockFile buildSorrelBlockFile(const SorrelBlockFileDescription& d) {
  ByteWriter w(d.order);
  // The byte-order byte defaults to 1 for big-endian and 0 otherwise.
  w.text("KREC", 4).u8(d.zeroByte).u8(0x5A).u8(d.byteOrderByte.value_or(d.order == Order::Big ? 1 : 0)).u8(0);
  w.u32(d.kindWord).u32(d.version).u32(0).u32(d.headerSize).u32(d.keyWord).u32(d.timeForm);
  // Together with the 8 bytes before and the 6 words, this makes 38 bytes covered by the header
  // CRC.
  w.raw(std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6});
  w.crc16From(0);
  SorrelBlockFile f;
  std::vector<std::uint8_t> bytes = w.take();
  // Offset 38 is the first byte of the header CRC, so flipping it makes the CRC check fail.
  if (d.breakHeaderCrc) bytes[38] ^= 0x5A;
  for (const SorrelBlockSpec& spec : d.blocks) {
    f.blockStarts.push_back(bytes.size());
    std::vector<std::uint8_t> block = buildBlock(spec, d.order, d.timeForm);
    // The key stream is applied after the CRC, so the CRC is computed over the plain block.
    applyKeyStream(block, d.keyWord);
    bytes.insert(bytes.end(), block.begin(), block.end());
  }
  if (d.endMarker) {
    f.blockStarts.push_back(bytes.size());
    ByteWriter end(d.order);
    // The end marker has no CRC. When endMarkerSize is below 16, the 16 header bytes are still
    // written.
    end.u32(d.endMarkerSize).u32(kSorrelEndMarker).u32(d.endMarkerVersion).u32le(d.endMarkerFourth);
    if (d.endMarkerSize > 16) end.zeros(d.endMarkerSize - 16);
    std::vector<std::uint8_t> marker = end.take();
    applyKeyStream(marker, d.keyWord);
    bytes.insert(bytes.end(), marker.begin(), marker.end());
  }
  // Trailing bytes come after the end marker and are not run through the key stream.
  bytes.insert(bytes.end(), d.trailing.begin(), d.trailing.end());
  f.bytes = std::move(bytes);
  return f;
}

// Version, fourth word and damage hooks keep their struct defaults.
SorrelBlockSpec sorrelBlock(std::uint32_t type, SorrelBlockBody body) {
  SorrelBlockSpec spec;
  spec.type = type;
  spec.body = std::move(body);
  return spec;
}

namespace {

SorrelLoginUser loginUser(std::string first, std::string second, std::string third, std::uint32_t enabled) {
  SorrelLoginUser u;
  u.first = std::move(first);
  u.second = std::move(second);
  u.third = std::move(third);
  u.enabled = enabled;
  return u;
}

SorrelLogEntry logEntry(std::int32_t code, std::string text) {
  SorrelLogEntry e;
  e.code = code;
  e.text = std::move(text);
  return e;
}

}  // namespace

SorrelBlockFileDescription sorrelBlockSample(Order order, std::uint32_t keyWord) {
  SorrelBlockFileDescription d;
  d.order = order;
  d.keyWord = keyWord;
  SorrelProcessTypeBody process;
  process.field = {9, 9, 9};
  d.blocks.push_back(sorrelBlock(kSorrelProcessTypeBlock, process));
  SorrelLoginBody login;
  login.users = {loginUser("alice", "Alice A", "admin", 1), loginUser("bob", "Bob B", "operator", 0),
                 loginUser("carol", "Carol C", "viewer", 1)};
  d.blocks.push_back(sorrelBlock(kSorrelLoginBlock, login));
  d.blocks.push_back(sorrelBlock(kSorrelBlock3, SorrelBlock3Body{}));
  SorrelLogBody log;
  log.entries = {logEntry(0, "started"), logEntry(0x30002, "changed"), logEntry(0x1010002, "three")};
  log.entries[0].u32s = {7};
  log.entries[1].u16s = {1, 2};
  // These two subs make the second entry occupy three slots.
  log.entries[1].subs.resize(2);
  log.entries[1].subs[0].value = 5;
  log.entries[1].subs[0].data = {1, 2, 3};
  log.entries[1].subs[1].value = 6;
  log.entries[1].subs[1].data = {4};
  log.entries[2].u16s = {3, 4, 5};
  d.blocks.push_back(sorrelBlock(kSorrelLogBlock, log));
  SorrelSignatureBody signature;
  // Only slot 0 is filled; the other two keep state -1 and empty texts.
  signature.slots.resize(3);
  signature.slots[0].state = 1;
  signature.slots[0].first = "alice";
  signature.slots[0].second = "approved";
  d.blocks.push_back(sorrelBlock(kSorrelSignatureBlock, signature));
  SorrelBlock6Body six;
  six.entries.resize(2);
  six.entries[0].value = 61;
  six.entries[0].text = "entry one";
  six.entries[1].value = 62;
  six.entries[1].text = "entry two";
  d.blocks.push_back(sorrelBlock(kSorrelBlock6, six));
  d.blocks.push_back(sorrelBlock(kSorrelBlock11, SorrelBlock11Body{}));
  d.blocks.push_back(sorrelBlock(kSorrelDataBlock, SorrelDataBody{}));
  return d;
}

}  // namespace qm::testsupport
