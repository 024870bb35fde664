/*
 * Implements the small Sorrel block types on top of CSorrelBlock. parse() checks the head and the
 * layout it reads through fileView(), and returns 1 to refuse the block. toHostOrder() and
 * toFileOrder() swap the multi-byte fields in place, and the accessors then read bytes() in host
 * order. The accessors return kBlockEmpty when the block holds no data and kBlockIndex for an
 * index outside the count. Block6 converts at offsets that only parse() sets, and the operation
 * log's index_ of entry start slots is built by parse() and rebuilt after append(). disableUser,
 * append and sign write host-order bytes and call setDirty when they change the block.
 */
#include "readers/sorrel/sorrel_small_blocks.h"

#include <algorithm>
#include <cstring>

#include "readers/common/recorder_text.h"
#include "readers/common/recorder_time.h"
#include "readers/sorrel/sorrel_sections.h"

namespace qm::readers::sorrel {
namespace {

// append() lays each new slot where the old tail began and zeroes these 8 bytes after it, so the
// block keeps ending in a tail of this size.
constexpr std::size_t kTailSize = 8;  // spare bytes and the block CRC
// The process-type and Block6 parsers end their bounds at usedSize() minus these two bytes, so no
// field may reach into the CRC.
constexpr std::size_t kCrcSize = 2;

// A text field of `width` bytes converted into `reserved` bytes of `out`
// (at most `reserved` bytes of the field are taken; the rest zeroed).
void copyText(std::uint8_t* out, const std::uint8_t* field, std::size_t width, std::size_t reserved,
              std::uint32_t optionWord) {
  // One byte past `reserved` stays zero, so the buffer handed to convertSorrelText ends in a NUL
  // even when the field fills every reserved byte. Bytes after min(width, reserved) are zero too.
  // Example: width 16 and reserved 20 copy 16 bytes and leave 5 zeros.
  std::vector<char> text(reserved + 1, '\0');
  std::memcpy(text.data(), field, std::min(width, reserved));
  convertSorrelText(text.data(), reserved, optionWord);
  // Only the reserved bytes reach `out`, not the extra NUL, so `out` needs exactly `reserved`
  // bytes.
  std::memcpy(out, text.data(), reserved);
}

// Returns the converted field as a string that stops at the first NUL or after `reserved` bytes,
// whichever comes first.
std::string convertedText(const std::uint8_t* field, std::size_t width, std::size_t reserved,
                          std::uint32_t optionWord) {
  std::vector<std::uint8_t> out(reserved + 1, 0);
  copyText(out.data(), field, width, reserved, optionWord);
  return std::string(reinterpret_cast<const char*>(out.data()), strnlen(reinterpret_cast<const char*>(out.data()), reserved));
}

// A caller's text into a field of `width` bytes, cut and NUL-padded.
void storeText(std::uint8_t* field, const char* text, std::size_t width) {
  // The field is zeroed first so a shorter text ends NUL-padded. A text of `width` bytes or more
  // is cut with no NUL, and a null text leaves the field all zero.
  std::memset(field, 0, width);
  if (text) std::memcpy(field, text, strnlen(text, width));
}

// The given time in the block's time form, host order: seconds form with
// unit 1000 and value 0, or the calendar form of the local time.
void storeTime(std::uint8_t* stamp, std::int64_t seconds, std::int32_t timeForm) {
  std::uint8_t t[8] = {};
  // Only the low 32 bits of `seconds` are kept, in host order in bytes 0 to 3.
  const auto s = static_cast<std::uint32_t>(seconds);
  std::memcpy(t, &s, 4);
  if (timeForm != 0) {
    const std::uint16_t unit = 1000;
    std::memcpy(t + 4, &unit, 2);
  } else {
    // Bytes 4 to 7 are still zero here, so the calendar form is built in place from the seconds
    // alone.
    secondsMsToCalendar(t);
  }
  std::memcpy(stamp, t, 8);
}

// The sign test comes first because casting a negative index gives a large unsigned value.
bool inIndex(std::int32_t index, std::uint32_t count) {
  return index >= 0 && static_cast<std::uint32_t>(index) < count;
}

}  // namespace

// Process type: u32 at 16, length L at 20, L bytes, the process type.

int CSorrelProcessTypeBlock::parse() {
  // Needing 24 + kCrcSize bytes makes the length word at 20 readable and keeps usedSize() -
  // kCrcSize from wrapping.
  if (!headAccepted(kBlockHeadSize, true, false) || usedSize() < 24 + kCrcSize) return 1;
  const std::uint64_t length = fileView().u32(20);
  // The L text bytes at 24 and the 4-byte type word after them must end before the CRC. The sum is
  // 64-bit, so a huge L can't wrap. Example: L = 6 needs 24 + 6 + 4 = 34 <= usedSize() - 2, that
  // is a usedSize() of at least 36.
  return 24 + length + 4 <= usedSize() - kCrcSize ? 0 : 1;
}

void CSorrelProcessTypeBlock::toHostOrder() {
  // L is swapped first, so that bytes() yields it in host order when locating the type word after
  // the text.
  swap32(20);
  swap32(24 + bytes().u32(20));
}

void CSorrelProcessTypeBlock::toFileOrder() {
  // This runs in the reverse order: the type word is found while L is still in host order, and
  // only then is L swapped back.
  swap32(24 + bytes().u32(20));
  swap32(20);
}

std::int32_t CSorrelProcessTypeBlock::processType(std::int32_t* out) const {
  if (!holdsData()) return kBlockEmpty;
  if (out) *out = bytes().i32(24 + bytes().u32(20));
  return kBlockOk;
}

// Login users: widths N1, N3, N2, the user count and the record size at 20.

CSorrelLoginUserBlock::Widths CSorrelLoginUserBlock::widths(const ByteView& v) const {
  // The Widths fields are listed n1, n3, n2, so the words at 20, 24 and 28 fill n1, n3 and n2. The
  // user count at 32 and the record size at 36 follow.
  return {v.u32(20), v.u32(24), v.u32(28), v.u32(32), v.u32(36)};
}

int CSorrelLoginUserBlock::parse() {
  if (!headAccepted(40, false, true)) return 1;
  const Widths w = widths(fileView());
  // The 40 header bytes, one record per user and an 8-byte tail must fill the block exactly.
  // Example: 3 users with 100-byte records need a usedSize() of 348.
  if (std::uint64_t{w.users} * w.record + 48 != usedSize()) return 1;
  // A record holds 8 leading bytes, the three texts and three trailing words, hence 20 = 8 + 12
  // fixed bytes.
  return std::uint64_t{w.n1} + w.n2 + w.n3 + 20 <= w.record ? 0 : 1;
}

void CSorrelLoginUserBlock::convert(const Widths& w) {
  // The widths were read before this loop swaps the header words 16 to 36, so the record walk uses
  // host-order widths in both directions.
  for (std::size_t at = 16; at <= 36; at += 4) swap32(at);
  for (std::uint32_t i = 0; i < w.users; ++i) {
    const std::size_t record = 40 + std::size_t{i} * w.record;
    // These are the three words after the texts. The record lays its texts out n1, n2, n3, even
    // though the header stores N3's width before N2's.
    const std::size_t words = record + 8 + w.n1 + w.n2 + w.n3;
    for (std::size_t at : {record, record + 4, words, words + 4, words + 8}) swap32(at);
  }
}

void CSorrelLoginUserBlock::toHostOrder() { convert(widths(fileView())); }
void CSorrelLoginUserBlock::toFileOrder() { convert(widths(bytes())); }

std::int32_t CSorrelLoginUserBlock::userCount(std::int32_t* out) const {
  if (!holdsData()) return kBlockEmpty;
  if (out) *out = static_cast<std::int32_t>(bytes().u32(32));
  return kBlockOk;
}

std::int32_t CSorrelLoginUserBlock::userRecord(std::int32_t index, std::uint32_t optionWord,
                                               std::uint8_t* record) const {
  if (!holdsData()) return kBlockEmpty;
  const Widths w = widths(bytes());
  if (!inIndex(index, w.users)) return kBlockIndex;
  // A null record still gets the index check, so callers can test an index alone.
  if (!record) return kBlockOk;
  const ByteView v = bytes();
  const std::size_t at = 40 + std::size_t(index) * w.record;
  const std::size_t words = at + 8 + w.n1 + w.n2 + w.n3;
  // The 88-byte record holds raw bytes 0-7, text n1 in 24 bytes at 8, n2 in 16 bytes at 32, n3 in
  // 24 bytes at 48, the three trailing words at 72, and zeros in 84-87.
  std::memset(record, 0, 88);
  std::memcpy(record, v.data() + at, 8);
  copyText(record + 8, v.data() + at + 8, w.n1, 24, optionWord);
  copyText(record + 32, v.data() + at + 8 + w.n1, w.n2, 16, optionWord);
  copyText(record + 48, v.data() + at + 8 + w.n1 + w.n2, w.n3, 24, optionWord);
  std::memcpy(record + 72, v.data() + words, 12);
  return kBlockOk;
}

std::int32_t CSorrelLoginUserBlock::disableUser(std::int32_t index) {
  if (!holdsData()) return kBlockEmpty;
  const Widths w = widths(bytes());
  if (!inIndex(index, w.users)) return kBlockIndex;
  // The enabled word is the second of the three words after the record's texts.
  const std::size_t enabled = 40 + std::size_t(index) * w.record + 8 + w.n1 + w.n2 + w.n3 + 4;
  if (bytes().u32(enabled) == 0) return kBlockOk;
  std::memset(data() + enabled, 0, 4);
  setDirty(true);
  return kBlockOk;
}

// Block 3: a tagged payload from 16, nothing converted.

int CSorrelBlock3::parse() {
  // The 128-byte minimum keeps every tested payload byte inside the block; the last one sits at 16
  // + 111 = 127.
  if (!headAccepted(128, true, false)) return 1;
  const ByteView p = bytes().sub(kBlockHeadSize);
  // The payload must open with the 4-byte tag and CR LF, hold the given bytes at 37-39, and have
  // CR LF at 110-111.
  const bool tagged = std::memcmp(p.data(), "KREC", 4) == 0 && p.u8(4) == 0x0D && p.u8(5) == 0x0A &&
                      p.u8(37) == 0x21 && p.u8(38) == 0x20 && (p.u8(39) == 0x21 || p.u8(39) == 0x22) &&
                      p.u8(110) == 0x0D && p.u8(111) == 0x0A;
  return tagged ? 0 : 1;
}

std::int32_t CSorrelBlock3::payloadSize(std::int32_t* out) const {
  if (!holdsData()) return kBlockEmpty;
  if (out) *out = static_cast<std::int32_t>(usedSize() - kBlockHeadSize);
  return kBlockOk;
}

std::int32_t CSorrelBlock3::payload(std::int32_t* length, std::uint8_t* out) const {
  if (!holdsData()) return kBlockEmpty;
  // With a null length nothing is copied or reported.
  if (!length) return kBlockOk;
  // A negative request counts as zero, and no more than the payload is taken. Example: *length 500
  // with a 300-byte payload copies 300 bytes and sets *length to 300. A null out only reports the
  // count.
  const std::size_t n = std::min<std::size_t>(std::max(*length, 0), usedSize() - kBlockHeadSize);
  if (out && n > 0) std::memcpy(out, bytes().data() + kBlockHeadSize, n);
  *length = static_cast<std::int32_t>(n);
  return kBlockOk;
}

std::int32_t CSorrelBlock3::text(char* out) const {
  if (!holdsData()) return kBlockEmpty;
  if (out) copyText(reinterpret_cast<std::uint8_t*>(out), bytes().data() + kBlockHeadSize + 40, 16, 20,
                    kTextReadUsual);
  return kBlockOk;
}

// Operation log: T, V, slot count and slot size R at 16, slots from 32.

CSorrelOpeLogBlock::Table CSorrelOpeLogBlock::table(const ByteView& v) const {
  return {v.u32(16), v.u32(20), v.u32(24), v.u32(28)};
}

void CSorrelOpeLogBlock::clear() {
  CSorrelBlock::clear();
  index_.clear();  // keeps its allocation
}

int CSorrelOpeLogBlock::parse() {
  if (!headAccepted(32, true, true)) return 1;
  const Table t = table(fileView());
  // The 32 header bytes, the slots of R bytes each and an 8-byte tail must fill the block exactly.
  if (std::uint64_t{t.slots} * t.slotSize + 40 != usedSize()) return 1;
  // A slot holds 32 fixed bytes, then T text bytes and V value bytes.
  if (std::uint64_t{t.textWidth} + t.valueWidth + 32 > t.slotSize) return 1;
  // The index is rebuilt on every successful parse, so entry numbers count entry-start slots, not
  // all slots.
  rebuildIndex();
  return 0;
}

// Reads the table through the byte order: file order while parsing, host
// order (read as little-endian) after an append.
void CSorrelOpeLogBlock::rebuildIndex() {
  const Table t = table(fileView());
  index_.clear();
  // The reserve leaves room for kGrowSlots appended entries without the index reallocating.
  index_.reserve(std::size_t{t.slots} + kGrowSlots);
  for (std::uint32_t s = 0; s < t.slots; ++s) {
    // A non-zero first byte starts an entry and gives its slot count. Slots with a zero first byte
    // are not indexed; subEntry() reaches them as the slots after their entry.
    if (bytes().u8(32 + std::size_t{s} * t.slotSize) != 0) index_.push_back(s);
  }
}

namespace {

enum class ValueArea { None, U32, TwoU16, ThreeU16, OneU16 };

// Picks which words of an entry's value area the conversion swaps, by the entry's code. Codes not
// listed leave the value bytes as they are.
ValueArea valueAreaOf(std::uint32_t code) {
  switch (code) {
    case 0: case 1: return ValueArea::U32;
    case 0x30002: case 0x30003: case 0x30004: case 0x30006: case 0x3000A: case 0x3000F: case 0x30010:
    case 0x3001A: case 0x3001B: case 0x3001C: case 0x1010000: case 0x1010001:
      return ValueArea::TwoU16;
    case 0x1010002: return ValueArea::ThreeU16;
    case 0x1010003: case 0x1010004: return ValueArea::OneU16;
    default: break;
  }
  // Ranges are checked after the switch, so a listed code keeps its listed area.
  if (code >= 0x1000001 && code <= 0x1000007) return ValueArea::U32;
  if (code >= 0x30021 && code <= 0x30025) return ValueArea::OneU16;
  return ValueArea::None;
}

}  // namespace

void CSorrelOpeLogBlock::convert(const Table& t, bool toHost) {
  // The table was read before these header swaps. The word at 12 is not swapped.
  for (std::size_t at : {0u, 4u, 8u, 16u, 20u, 24u, 28u}) swap32(at);
  for (std::uint32_t s = 0; s < t.slots; ++s) {
    const std::size_t at = 32 + std::size_t{s} * t.slotSize;
    // The word at 4 is swapped in every slot, including sub and free slots, since subEntry() reads
    // it as a value.
    swap32(at + 4);
    if (bytes().u8(at) == 0) continue;
    std::uint32_t code;
    // The code decides the value layout, so it is read in host order: after the swap when
    // converting toward host, before the swap when converting toward file.
    if (toHost) {
      swap32(at + 28);
      code = bytes().u32(at + 28);
    } else {
      code = bytes().u32(at + 28);
      swap32(at + 28);
    }
    swapTime(at + 16);
    swap32(at + 24);
    const std::size_t value = at + 32 + t.textWidth;
    const ValueArea area = valueAreaOf(code);
    // Each swap is skipped when V is too small for it, so no swap leaves the value area. Example:
    // a three-u16 code with V = 4 swaps two u16 values; with V = 6 it swaps all three.
    if (area == ValueArea::U32 && t.valueWidth >= 4) swap32(value);
    if (area == ValueArea::OneU16 && t.valueWidth >= 2) swap16(value);
    if ((area == ValueArea::TwoU16 || area == ValueArea::ThreeU16) && t.valueWidth >= 4) {
      swap16(value);
      swap16(value + 2);
    }
    if (area == ValueArea::ThreeU16 && t.valueWidth >= 6) swap16(value + 4);
  }
}

void CSorrelOpeLogBlock::toHostOrder() { convert(table(fileView()), true); }
void CSorrelOpeLogBlock::toFileOrder() { convert(table(bytes()), false); }

std::int32_t CSorrelOpeLogBlock::entryCount(std::int32_t* out) const {
  if (!holdsData()) return kBlockEmpty;
  if (out) *out = static_cast<std::int32_t>(index_.size());
  return kBlockOk;
}

std::int32_t CSorrelOpeLogBlock::entry(std::int32_t index, SorrelLogEntry& out) const {
  if (!holdsData()) return kBlockEmpty;
  if (!inIndex(index, static_cast<std::uint32_t>(index_.size()))) return kBlockIndex;
  const Table t = table(bytes());
  const std::uint32_t s = index_[static_cast<std::size_t>(index)];
  const ByteView v = bytes();
  const std::size_t at = 32 + std::size_t{s} * t.slotSize;
  // The first byte counts the entry's own slot plus its sub slots, so a byte of 3 means two sub
  // entries.
  out.subCount = static_cast<std::int16_t>(v.u8(at) - 1);
  out.firstWord = v.i32(at + 4);
  out.slot = static_cast<std::int32_t>(s);
  // The 8-byte time is already in host order. A non-zero timeForm() reads it in seconds form.
  out.time = storedTime(v.data() + at + 16, static_cast<std::uint16_t>(timeForm() != 0));
  out.secondWord = v.i32(at + 24);
  out.code = v.i32(at + 28);
  // T serves as both the width and the reserved size, so the whole field is converted and none of
  // it is cut.
  out.text = convertedText(v.data() + at + 32, t.textWidth, t.textWidth, kTextReadUsual);
  const auto value = v.bytes(at + 32 + t.textWidth, t.valueWidth);
  out.value.assign(value.begin(), value.end());
  return kBlockOk;
}

std::int32_t CSorrelOpeLogBlock::subEntry(std::int32_t index, std::int32_t sub, SorrelSubLogEntry& out) const {
  if (!holdsData()) return kBlockEmpty;
  if (!inIndex(index, static_cast<std::uint32_t>(index_.size()))) return kBlockIndex;
  const Table t = table(bytes());
  const std::uint32_t s = index_[static_cast<std::size_t>(index)];
  // Indexed slots have a non-zero first byte, so this count never wraps below zero.
  const std::uint32_t subs = bytes().u8(32 + std::size_t{s} * t.slotSize) - 1u;
  if (!inIndex(sub, subs)) return kBlockIndex;
  const std::uint64_t slot = std::uint64_t{s} + static_cast<std::uint32_t>(sub) + 1;
  if (slot >= t.slots) return kBlockIndex;  // an entry claiming slots past the table
  const std::size_t at = 32 + static_cast<std::size_t>(slot) * t.slotSize;
  out.value = bytes().i32(at + 4);
  out.slot = static_cast<std::int32_t>(slot);
  // Takes everything from byte 16 of the sub slot, which is R - 16 bytes.
  const auto bytesOut = bytes().bytes(at + 16, t.slotSize - 16);
  out.data.assign(bytesOut.begin(), bytesOut.end());
  return kBlockOk;
}

std::int32_t CSorrelOpeLogBlock::append(std::int64_t seconds, std::int32_t code, const char* text,
                                        const void* value, std::int32_t valueLength) {
  if (!holdsData()) return kBlockEmpty;
  // The table is read from bytes(), since the buffer is in host order here.
  const Table t = table(bytes());
  // The block grows by one slot of R bytes, and the tail moves behind it.
  const std::size_t newSize = usedSize() + t.slotSize;
  const auto size32 = static_cast<std::uint32_t>(newSize);
  const std::uint32_t slots = t.slots + 1;
  // The new size goes into the word at 0 and the slot count into the word at 24, both in host
  // order.
  std::memcpy(data(), &size32, 4);
  std::memcpy(data() + 24, &slots, 4);
  // The buffer may already hold spare bytes beyond usedSize(). Only when the new size passes them
  // is a larger buffer made.
  const bool moves = buffer().size() < newSize;
  if (moves) {
    // The grown buffer leaves room for kGrowSlots further slots, and only the used bytes are
    // copied into it.
    std::vector<std::uint8_t> grown(newSize + std::size_t{kGrowSlots} * t.slotSize);
    std::memcpy(grown.data(), data(), usedSize());
    buffer().swap(grown);
  }
  setUsedSize(newSize);
  // The new slot starts where the old tail began. The memset zeroes the slot together with the
  // tail now after it, CRC bytes included.
  std::uint8_t* slot = data() + newSize - kTailSize - t.slotSize;
  std::memset(slot, 0, t.slotSize + kTailSize);
  // A first byte of 1 marks an entry with no sub slots. The words at 4 and 24 get the fixed values
  // -1 and 100.
  slot[0] = 1;
  const std::int32_t first = -1, second = 100;
  std::memcpy(slot + 4, &first, 4);
  storeTime(slot + 16, seconds, timeForm());
  std::memcpy(slot + 24, &second, 4);
  std::memcpy(slot + 28, &code, 4);
  // The text is cut to T bytes and NUL-padded. The value is cut to V bytes, and a null value or a
  // non-positive length leaves it zero.
  storeText(slot + 32, text, t.textWidth);
  if (value && valueLength > 0) {
    std::memcpy(slot + 32 + t.textWidth, value, std::min<std::size_t>(t.valueWidth, std::size_t(valueLength)));
  }
  // The buffer is in host order: read it as little-endian while re-indexing.
  const std::int32_t order = byteOrder();
  setByteOrder(0);
  if (moves) {
    // After a move, parse() runs again, rechecking the sizes against the new buffer and rebuilding
    // the index.
    parse();
  } else {
    rebuildIndex();
  }
  // Restores the saved order so that later conversions swap as before.
  setByteOrder(order);
  setDirty(true);
  return kBlockOk;
}

// Signatures: S1, S2, slot count and slot size at 16, slots from 32.

CSorrelSignatureBlock::Table CSorrelSignatureBlock::table(const ByteView& v) const {
  return {v.u32(16), v.u32(20), v.u32(24), v.u32(28)};
}

int CSorrelSignatureBlock::parse() {
  if (!headAccepted(32, false, true)) return 1;
  const Table t = table(fileView());
  // The 32 header bytes, the slots and an 8-byte tail must fill the block exactly.
  if (std::uint64_t{t.slots} * t.slotSize + 40 != usedSize()) return 1;
  // A slot holds a 4-byte state, 4 more bytes, the two texts and an 8-byte time, which is S1 + S2
  // + 16 bytes in all.
  return std::uint64_t{t.s1} + t.s2 + 16 <= t.slotSize ? 0 : 1;
}

void CSorrelSignatureBlock::convert(const Table& t) {
  for (std::size_t at : {16u, 20u, 24u, 28u}) swap32(at);
  for (std::uint32_t i = 0; i < t.slots; ++i) {
    const std::size_t at = 32 + std::size_t{i} * t.slotSize;
    // Per slot, only the state word and the time after the two texts are converted.
    swap32(at);
    swapTime(at + 8 + t.s1 + t.s2);
  }
}

void CSorrelSignatureBlock::toHostOrder() { convert(table(fileView())); }
void CSorrelSignatureBlock::toFileOrder() { convert(table(bytes())); }

std::int32_t CSorrelSignatureBlock::slotCount(std::int32_t* out) const {
  if (!holdsData()) return kBlockEmpty;
  if (out) *out = static_cast<std::int32_t>(bytes().u32(24));
  return kBlockOk;
}

std::int32_t CSorrelSignatureBlock::slot(std::int32_t index, SorrelSignature& out) const {
  if (!holdsData()) return kBlockEmpty;
  const Table t = table(bytes());
  if (!inIndex(index, t.slots)) return kBlockIndex;
  const ByteView v = bytes();
  const std::size_t at = 32 + std::size_t(index) * t.slotSize;
  out.state = v.i32(at);
  // The first text is cut to 24 bytes and the second to 40 bytes when the fields are wider.
  out.first = convertedText(v.data() + at + 8, t.s1, 24, kTextReadUsual);
  out.second = convertedText(v.data() + at + 8 + t.s1, t.s2, 40, kTextReadUsual);
  out.time = storedTime(v.data() + at + 8 + t.s1 + t.s2, static_cast<std::uint16_t>(timeForm() != 0));
  return kBlockOk;
}

std::int32_t CSorrelSignatureBlock::sign(std::int32_t index, std::int32_t value, const char* first,
                                         const char* second, std::int64_t seconds) {
  if (!holdsData()) return kBlockEmpty;
  const Table t = table(bytes());
  if (!inIndex(index, t.slots)) return kBlockIndex;
  std::uint8_t* slot = data() + 32 + std::size_t(index) * t.slotSize;
  // The state word takes `value`. Bytes 4 to 7 of the slot are not written.
  std::memcpy(slot, &value, 4);
  storeText(slot + 8, first, t.s1);
  storeText(slot + 8 + t.s1, second, t.s2);
  storeTime(slot + 8 + t.s1 + t.s2, seconds, timeForm());
  setDirty(true);
  return kBlockOk;
}

// Block 6: three values, three texts of their own widths, a value and
// 136-byte entries. The widths and the entry count are never converted.

void CSorrelBlock6::clear() {
  CSorrelBlock::clear();
  // The cached offsets and widths return to zero so that no layout outlives its data.
  text1_ = text2_ = text3_ = fourth_ = firstEntry_ = 0;
  l1_ = l2_ = l3_ = entries_ = 0;
}

int CSorrelBlock6::parse() {
  // The minimum is the head up to 24, the first width word and the CRC.
  if (!headAccepted(28 + kCrcSize, false, false)) return 1;
  const ByteView v = fileView();
  // Every field must end before the 2 CRC bytes. `at` is 64-bit, so adding 32-bit widths can't
  // wrap.
  const std::uint64_t end = usedSize() - kCrcSize;
  std::uint64_t at = 24;
  // Reads the next width word only when its 4 bytes fit, then steps past it.
  const auto width = [&](std::uint32_t& w) {
    if (at + 4 > end) return false;
    w = v.u32(static_cast<std::size_t>(at));
    at += 4;
    return true;
  };
  if (!width(l1_)) return 1;
  text1_ = static_cast<std::size_t>(at);
  at += l1_;
  if (!width(l2_)) return 1;
  text2_ = static_cast<std::size_t>(at);
  at += l2_;
  if (!width(l3_)) return 1;
  text3_ = static_cast<std::size_t>(at);
  at += l3_;
  // After the texts come the fourth value, one word and the entry count, 12 bytes in all.
  if (at + 12 > end) return 1;
  fourth_ = static_cast<std::size_t>(at);
  entries_ = v.u32(fourth_ + 8);
  firstEntry_ = fourth_ + 12;
  // Entries must end before the CRC. Example: fourth_ = 60 puts the first entry at 72, and 2
  // entries end at 344.
  return firstEntry_ + std::uint64_t{entries_} * kEntrySize <= end ? 0 : 1;
}

void CSorrelBlock6::toHostOrder() {
  // Swaps the two 16-bit values, the word at 20, the fourth value and the first word of each
  // entry, at the offsets parse() cached.
  swap16(16);
  swap16(18);
  swap32(20);
  swap32(fourth_);
  for (std::uint32_t i = 0; i < entries_; ++i) swap32(firstEntry_ + std::size_t{i} * kEntrySize);
}

std::int32_t CSorrelBlock6::value1(std::int32_t* out) const {
  if (!holdsData()) return kBlockEmpty;
  if (out) *out = bytes().i16(16);
  return kBlockOk;
}
std::int32_t CSorrelBlock6::value2(std::int32_t* out) const {
  if (!holdsData()) return kBlockEmpty;
  if (out) *out = bytes().i16(18);
  return kBlockOk;
}
std::int32_t CSorrelBlock6::value3(std::int32_t* out) const {
  if (!holdsData()) return kBlockEmpty;
  if (out) *out = bytes().i32(20);
  return kBlockOk;
}
std::int32_t CSorrelBlock6::value4(std::int32_t* out) const {
  if (!holdsData()) return kBlockEmpty;
  if (out) *out = bytes().i32(fourth_);
  return kBlockOk;
}

std::string CSorrelBlock6::textAt(std::size_t offset, std::size_t width) const {
  return convertedText(bytes().data() + offset, width, width, kTextReadKeepCaret);
}

std::int32_t CSorrelBlock6::texts(std::string* first, std::string* third) const {
  if (!holdsData()) return kBlockEmpty;
  if (first) *first = textAt(text1_, l1_);
  if (third) *third = textAt(text3_, l3_);
  return kBlockOk;
}

std::int32_t CSorrelBlock6::text2(std::string* second) const {
  if (!holdsData()) return kBlockEmpty;
  if (second) *second = textAt(text2_, l2_);
  return kBlockOk;
}

std::int32_t CSorrelBlock6::entryCount(std::int32_t* out) const {
  if (!holdsData()) return kBlockEmpty;
  if (out) *out = static_cast<std::int32_t>(entries_);
  return kBlockOk;
}

std::int32_t CSorrelBlock6::entry(std::int32_t index, std::uint8_t* record) const {
  if (!holdsData()) return kBlockEmpty;
  if (!inIndex(index, entries_)) return kBlockIndex;
  if (!record) return kBlockOk;
  const std::uint8_t* at = bytes().data() + firstEntry_ + std::size_t(index) * kEntrySize;
  // The raw 136 bytes are copied first. Bytes 8 to 135 are then replaced by their converted text,
  // so only bytes 0-7 stay raw.
  std::memcpy(record, at, kEntrySize);
  copyText(record + 8, at + 8, kEntrySize - 8, kEntrySize - 8, kTextReadKeepCaret);
  return kBlockOk;
}

// Block 11: a value, a length L and a time; L bytes follow.

int CSorrelBlock11::parse() {
  if (!headAccepted(40, true, false)) return 1;
  // The value at 16, L at 20 and the 8-byte time at 24 end at 32; the L bytes and an 8-byte tail
  // follow. Example: L = 100 needs a usedSize() of 140.
  return std::uint64_t{fileView().u32(20)} + 40 == usedSize() ? 0 : 1;
}

void CSorrelBlock11::toHostOrder() {
  swap32(16);
  swap32(20);
  swapTime(24);
}

std::int32_t CSorrelBlock11::value(std::int32_t* out) const {
  if (!holdsData()) return kBlockEmpty;
  if (out) *out = bytes().i32(16);
  return kBlockOk;
}

}  // namespace qm::readers::sorrel
