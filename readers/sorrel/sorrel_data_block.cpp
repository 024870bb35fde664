/*
 * Checks and decodes one data block and answers record reads from it. parse fixes the byte and
 * time order, then walk reads the sections at one advancing offset in a fixed sequence: common
 * record, channel, group and message tables, batch record, extension sections, sample info, alarm
 * table and data table. It returns 1 at the first check that fails. Each section's CRC result is
 * folded into the one flag that checkCrc reports. After a full walk, the offset of the first
 * record and a sample-ordered alarm index are kept. values, valueTimes and alarmBits read from
 * these, each first passing readable for bounds and count.
 */
#include "readers/sorrel/sorrel_data_block.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "readers/common/byte_order.h"
#include "readers/common/crc16.h"
#include "readers/sorrel/sorrel_time.h"

namespace qm::readers::sorrel {
namespace {

// The common record's class word must have both bits of kClassBits set, and its low 24 bits must
// equal kDataClass.
constexpr std::uint32_t kClassBits = 0x3000000, kDataClass = 1;
// Byte offset, inside the common record, of the word that must be nonzero before extension
// sections are read.
constexpr std::size_t kCommonExtensionFlag = 208;
constexpr std::uint32_t kEventFile = 1;

// The size rule of a table: size = record size x (count - 1) + base, the
// record-size word fixed, computed in 64 bits with a count of 0 included.
struct TableShape {
  // Passed through to decodeTable to pick the table's decoder.
  TableKind kind;
  // minimum is the number of bytes that must remain before the size, count and record-size words
  // are read; countAt and recordSizeAt are offsets of those words from the table start.
  std::size_t minimum, base, countAt, recordSizeAt, recordSize;
};
// Example for the channel shape: a count of 3 needs a size of 88 x 2 + 120 = 296, and a count of 1
// needs 120.
constexpr TableShape kChannelShape{TableKind::Channel, 112, 120, 12, 16, 88};
constexpr TableShape kGroupShape{TableKind::Group, 120, 128, 12, 20, 96};
constexpr TableShape kMessageShape{TableKind::Message, 128, 136, 8, 20, 104};
constexpr TableShape kAlarmShape{TableKind::Alarm, 56, 64, 12, 16, 32};

// Computes the CRC over every byte except the trailing kSectionCrcSize, and compares it with the
// little-endian 16-bit word that starts right after the covered bytes.
bool crcMatches(std::span<const std::uint8_t> bytes) {
  const std::size_t covered = bytes.size() - kSectionCrcSize;
  return crc16Update(kCrc16Start, covered, bytes.data()) == ByteView(bytes).u16le(covered);
}

}  // namespace

// Resets the base block and every decoded part. Stale tables or a stale alarm order would
// otherwise survive into a later parse that fails early.
void CSorrelDataBlock::clear() {
  CSorrelBlock::clear();
  common_ = {};
  channels_ = groups_ = messages_ = alarms_ = {};
  batch_ = {};
  extensions_ = {};
  sampleInfo_ = {};
  data_ = {};
  recordsAt_ = 0;
  alarmOrder_.clear();
  crcMatches_ = false;
}

// The time form maps to 0 or 1 unchanged, and any other value maps to 2.
int CSorrelDataBlock::parse() {
  if (!headAccepted(kBlockHeadSize, false, true)) return 1;
  // Times follow the file header's time form; seconds-form times are
  // converted only with form 1.
  order_ = {bigEndian(), static_cast<std::uint16_t>(timeForm() == 0 ? 0 : (timeForm() == 1 ? 1 : 2))};
  // Returns 0 only when every section was accepted.
  return walk();
}

// Any nonzero return leaves the sections decoded so far in place, and recordsAt_ and alarmOrder_
// as they were.
int CSorrelDataBlock::walk() {
  const ByteView v = fileView();
  const std::uint8_t* base = v.data();
  std::size_t at = kBlockHeadSize;
  // at never passes usedSize(), because each step checks its length against remaining() before
  // advancing.
  const auto remaining = [&] { return usedSize() - at; };
  const auto span = [&](std::size_t length) { return std::span<const std::uint8_t>(base + at, length); };
  bool crcOk = true;

  // The common record has a fixed length. It must open with the four-byte tag followed by a zero
  // byte, and pass the class, version and length checks below.
  if (remaining() < kCommonRecordSize) return 1;
  const std::uint32_t cls = v.u32(at + common::kClass);
  if (std::memcmp(base + at, "KREC", 4) != 0 || base[at + 4] != 0 || (cls & kClassBits) != kClassBits ||
      (cls & 0xFFFFFFu) != kDataClass || !versionAccepted(v.u32(at + common::kVersion), common::kVersionLimit) ||
      v.u32(at + common::kLength) != kCommonRecordSize) {
    return 1;
  }
  // The decoded common record keeps its own CRC result; later sections can only clear crcOk, never
  // set it.
  common_ = decodeCommonRecord(span(kCommonRecordSize), order_.bigEndian);
  crcOk = common_.crcMatches;
  at += kCommonRecordSize;

  // Checks one table against its shape and decodes it into out. It advances at only when
  // everything holds. It returns false, and does not advance, for a short buffer, a wrong record
  // size, a size that breaks the shape rule or does not fit, or a decode fault.
  const auto table = [&](const TableShape& shape, Table& out) {
    if (remaining() < shape.minimum) return false;
    const std::uint32_t size = v.u32(at), count = v.u32(at + shape.countAt);
    const std::uint32_t recordSize = v.u32(at + shape.recordSizeAt);
    if (recordSize != shape.recordSize) return false;
    // Computed in 64 bits so that a count of 0 gives base minus record size rather than wrapping.
    // For the channel shape, that is 120 - 88 = 32.
    const std::int64_t expected =
        std::int64_t{recordSize} * (std::int64_t{count} - 1) + static_cast<std::int64_t>(shape.base);
    if (expected != std::int64_t{size} || size > remaining()) return false;
    if (decodeTable(shape.kind, span(size), order_, out) != SectionFault::None) return false;
    crcOk = crcOk && out.section.crcMatches;
    at += size;
    return true;
  };
  // The three tables must appear in this order; the alarm table comes later, after the sample
  // info.
  if (!table(kChannelShape, channels_) || !table(kGroupShape, groups_) || !table(kMessageShape, messages_)) return 1;

  // The batch record's first word is its own size and must equal the fixed batch length.
  if (remaining() < kBatchRecordSize || v.u32(at) != kBatchRecordSize) return 1;
  if (decodeBatch(span(kBatchRecordSize), order_, batch_) != SectionFault::None) return 1;
  crcOk = crcOk && batch_.crcMatches;
  at += kBatchRecordSize;

  // A data block must carry extension sections, each of a known type,
  // closed by the extension end marker.
  if (common_.view().u32(kCommonExtensionFlag) == 0) return 1;
  // An extension whose type is the end marker ends the loop, and only its head bytes are consumed.
  // Any other section is checked for size, known type and decoding before at moves past it.
  for (;;) {
    if (remaining() < kExtensionHeadSize) return 1;
    const std::uint32_t size = v.u32(at), type = v.u32(at + 4);
    if (type == kExtensionEnd) {
      at += kExtensionHeadSize;
      break;
    }
    // A size below the head size would fail to advance at or would overlap the head, so it is
    // rejected.
    if (size < kExtensionHeadSize || size > remaining()) return 1;
    if (!knownExtension(type, span(size), order_)) return 1;
    if (decodeExtension(type, span(size), order_, extensions_) != SectionFault::None) return 1;
    at += size;
  }
  crcOk = crcOk && extensions_.crcMatches;

  // At least 88 bytes must remain before the size word and the state count are read.
  if (remaining() < 88) return 1;
  const std::uint32_t infoSize = v.u32(at + kSampleInfoSizeAt);
  const std::uint64_t states = v.u16(at + sample::kStateCount);
  // Each alarm-state entry takes 8 bytes on top of 112 fixed bytes; for example, 3 states need an
  // infoSize of 136.
  if (infoSize != 8 * states + 112 || infoSize > remaining()) return 1;
  if (decodeSampleInfo(span(infoSize), order_, sampleInfo_) != SectionFault::None) return 1;
  crcOk = crcOk && sampleInfo_.crcMatches;
  at += infoSize;

  // The alarm table uses the same shape rule as the other tables.
  if (!table(kAlarmShape, alarms_)) return 1;

  // The data-table head is checked against the sample info's data count.
  if (remaining() < 24) return 1;
  const std::int32_t dataCount = sampleInfo_.view().i32(sample::kDataCount);
  if (checkDataTableHead(span(kDataTableHeadSize), order_, dataCount, data_) != SectionFault::None) return 1;
  // The data table's size must be exactly the record bytes plus 18. For example, 100 records of 24
  // bytes give 2418.
  if (std::uint64_t{static_cast<std::uint32_t>(dataCount)} * data_.recordSize + 18 != data_.size ||
      data_.size > remaining()) {
    return 1;
  }
  // The data table's CRC is computed here over its whole size rather than taken from a decoder.
  data_.crcMatches = crcMatches(span(data_.size));
  crcMatches_ = crcOk && data_.crcMatches;
  // Records start right after the data-table head; record() indexes from this offset.
  recordsAt_ = at + kDataTableHeadSize;
  alarmOrder_.resize(alarms_.count);
  for (std::uint32_t i = 0; i < alarms_.count; ++i) alarmOrder_[i] = i;
  // The stable sort keeps table order among alarms at the same sample number. alarmBits depends on
  // this when it applies only the first record at a sample.
  std::stable_sort(alarmOrder_.begin(), alarmOrder_.end(), [this](std::uint32_t a, std::uint32_t b) {
    return alarms_.record(a).i64(alarm::kSample) < alarms_.record(b).i64(alarm::kSample);
  });
  return 0;
}

// A linear scan that returns the first channel whose number matches, so duplicate numbers resolve
// to the lowest index.
std::int32_t CSorrelDataBlock::channelIndex(std::int32_t number) const {
  for (std::uint32_t i = 0; i < channels_.count; ++i) {
    if (channels_.record(i).i16(channel::kNumber) == number) return static_cast<std::int32_t>(i);
  }
  return -1;
}

int CSorrelDataBlock::readable(std::int32_t channel, std::int32_t first, std::int32_t count,
                               std::int32_t* read) const {
  // An unused block reports empty before any index check.
  if (usedSize() == 0) return kBlockEmpty;
  // On success, read gets min(count, data count - first). For example, 100 records with first 95
  // and count 10 give 5, and a count of 0 gives 0.
  if (channel < 0 || static_cast<std::uint32_t>(channel) >= channels_.count || first < 0 || first >= dataCount() ||
      count < 0) {
    return kBlockIndex;
  }
  *read = std::min(count, dataCount() - first);
  return 0;
}

// Does no bounds check itself; callers pass positions already limited by readable.
const std::uint8_t* CSorrelDataBlock::record(std::int64_t position) const {
  return fileView().data() + recordsAt_ + static_cast<std::size_t>(position) * data_.recordSize;
}

// Copies n values of one channel into buffer, packed at 2 or 4 bytes each in host order. A width
// of 0 copies nothing but still reports n.
int CSorrelDataBlock::values(std::int32_t channelIndex, std::int32_t first, std::int32_t valueIndex,
                             std::int32_t count, void* buffer, std::int32_t* read) const {
  std::int32_t n = 0;
  if (const int s = readable(channelIndex, first, count, &n)) return s;
  const ByteView ch = channels_.record(static_cast<std::uint32_t>(channelIndex));
  // A channel of another width stores nothing.
  const std::uint32_t width = channel::valueWidth(ch.u32(channel::kFlags));
  // Every file kind but event files holds two values per channel.
  if ((common_.view().u32(common::kFileKind) & 0xFFFFFFu) == kEventFile) valueIndex = 0;
  if (valueIndex != 0 && valueIndex != 1) return kBlockIndex;
  // The value sits at the channel's offset in the record, plus one width for the second value. For
  // example, offset 10 with width 4 and valueIndex 1 reads bytes 14 to 17 and needs a record size
  // of at least 18.
  const std::int64_t at = std::int64_t{ch.i16(channel::kValueOffset)} + std::int64_t{valueIndex} * width;
  // The range check is skipped for width 0, since nothing is read then.
  if (width != 0 && (at < 0 || at + width > data_.recordSize)) return kBlockIndex;
  const Endian order = bigEndian() ? Endian::Big : Endian::Little;
  // A null out makes the loop below do no work for a zero width.
  auto* out = width != 0 ? static_cast<std::uint8_t*>(buffer) : nullptr;
  for (std::int32_t i = 0; out && i < n; ++i) {
    const std::uint8_t* from = record(std::int64_t{first} + i) + at;
    // Any nonzero width other than 2 is read as a 4-byte value.
    if (width == 2) {
      const std::uint16_t v = loadUnsigned<std::uint16_t>(from, order);
      std::memcpy(out + 2 * static_cast<std::size_t>(i), &v, 2);
    } else {
      const std::uint32_t v = loadUnsigned<std::uint32_t>(from, order);
      std::memcpy(out + 4 * static_cast<std::size_t>(i), &v, 4);
    }
  }
  if (read) *read = n;
  return 0;
}

// Each record opens with a time stamp of kTimeSize bytes. Either output array may be null, and
// both must hold at least count entries.
int CSorrelDataBlock::valueTimes(std::int32_t channel, std::int32_t first, std::int32_t count,
                                 std::int32_t* seconds, std::int32_t* ms, std::int32_t* read) const {
  std::int32_t n = 0;
  if (const int s = readable(channel, first, count, &n)) return s;
  for (std::int32_t i = 0; i < n; ++i) {
    // The stamp is copied so that the byte-order conversion never writes to the file buffer.
    std::uint8_t stamp[kTimeSize];
    std::memcpy(stamp, record(std::int64_t{first} + i), kTimeSize);
    // Times are converted only when the file order calls for it, then read in the time form chosen
    // by parse.
    if (order_.convertsTimes()) bigToHostSecondsForm(stamp);
    const TimePair t = storedTime(stamp, order_.timeForm);
    if (seconds) seconds[i] = t.seconds;
    if (ms) ms[i] = t.ms;
  }
  if (read) *read = n;
  return 0;
}

// Builds one byte per sample: each starts from the channel's initial alarm state, then each level
// bit is set or cleared by the alarm records in sample order.
int CSorrelDataBlock::alarmBits(std::int32_t channelIndex, std::int32_t first, std::int32_t count,
                                std::uint8_t* bits, std::int32_t* read) const {
  std::int32_t n = 0;
  if (const int s = readable(channelIndex, first, count, &n)) return s;
  // Each alarm-state entry is 8 bytes, with one 16-bit word per level; a nonzero word sets that
  // level's bit.
  const ByteView info = sampleInfo_.view();
  std::uint8_t initial = 0;
  // A channel without an alarm-state entry starts with every level clear.
  if (channelIndex < info.u16(sample::kStateCount)) {
    const std::size_t at = sample::kStates + 8 * static_cast<std::size_t>(channelIndex);
    for (std::size_t k = 0; k < kAlarmLevels; ++k) {
      if (info.u16(at + 2 * k) != 0) initial |= static_cast<std::uint8_t>(1u << k);
    }
  }
  if (read) *read = n;
  if (!bits) return 0;
  // Every byte starts from the initial state, so a sample with no record before it keeps the
  // entry's bits.
  std::memset(bits, initial, static_cast<std::size_t>(n));
  const std::int16_t number = channels_.record(static_cast<std::uint32_t>(channelIndex)).i16(channel::kNumber);
  // Alarm records hold absolute sample numbers, so the first index read is offset by the block's
  // first sample.
  const std::int64_t s0 = std::int64_t{first} + firstSample();
  const std::size_t records = alarmOrder_.size();
  for (std::size_t k = 0; k < kAlarmLevels; ++k) {
    const auto bit = static_cast<std::uint8_t>(1u << k);
    // A record counts for this level if it names this channel or -1, has this level's bit set, and
    // is not acknowledged.
    const auto applies = [&](const ByteView& r) {
      const std::int16_t ch = r.i16(alarm::kChannel);
      return (ch == -1 || ch == number) && (r.u16(alarm::kLevelBits) & bit) != 0 &&
             r.i16(alarm::kStatus) != alarm::kAcknowledged;
    };
    // Statuses other than on and off leave the bit unchanged.
    const auto apply = [&](std::uint8_t& byte, const ByteView& r) {
      const std::int16_t status = r.i16(alarm::kStatus);
      if (status == alarm::kOn) byte |= bit;
      if (status == alarm::kOff) byte &= static_cast<std::uint8_t>(~bit);
    };
    // resume and last carry over between samples, so the records are walked once per level rather
    // than once per sample.
    std::size_t resume = 0;
    std::optional<ByteView> last;  // the last record before the sample
    for (std::int32_t i = 0; i < n; ++i) {
      const std::int64_t s = s0 + i;
      // Scanning restarts at the record that stopped the previous sample. Records at that sample
      // are then seen again as "before" the next one.
      std::size_t j = resume;
      for (; j < records; ++j) {
        const ByteView r = alarms_.record(alarmOrder_[j]);
        if (!applies(r)) continue;
        const std::int64_t at = r.i64(alarm::kSample);
        if (at < s) {
          last = r;
          continue;
        }
        // The first record at the sample counts; past it the last one before holds.
        if (at == s) {
          apply(bits[i], r);
        } else if (last) {
          apply(bits[i], *last);
        }
        break;
      }
      // When the records run out, the last earlier record holds for this and every later sample.
      if (j == records && last) apply(bits[i], *last);
      resume = j;
    }
  }
  return 0;
}

}  // namespace qm::readers::sorrel
