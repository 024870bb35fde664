#include "readers/sorrel/sorrel_data_block.h"

#include <cstring>

#include "readers/common/crc16.h"

namespace qm::readers::sorrel {
namespace {

constexpr std::uint32_t kClassBits = 0x3000000, kDataClass = 1;
constexpr std::size_t kCommonExtensionFlag = 208;

// The size rule of a table: size = record size x (count - 1) + base, the
// record-size word fixed, computed in 64 bits with a count of 0 included.
struct TableShape {
  TableKind kind;
  std::size_t minimum, base, countAt, recordSizeAt, recordSize;
};
constexpr TableShape kChannelShape{TableKind::Channel, 112, 120, 12, 16, 88};
constexpr TableShape kGroupShape{TableKind::Group, 120, 128, 12, 20, 96};
constexpr TableShape kMessageShape{TableKind::Message, 128, 136, 8, 20, 104};
constexpr TableShape kAlarmShape{TableKind::Alarm, 56, 64, 12, 16, 32};

bool crcMatches(std::span<const std::uint8_t> bytes) {
  const std::size_t covered = bytes.size() - kSectionCrcSize;
  return crc16Update(kCrc16Start, covered, bytes.data()) == ByteView(bytes).u16le(covered);
}

}  // namespace

void CSorrelDataBlock::clear() {
  CSorrelBlock::clear();
  common_ = {};
  channels_ = groups_ = messages_ = alarms_ = {};
  batch_ = {};
  extensions_ = {};
  sampleInfo_ = {};
  data_ = {};
  recordsAt_ = 0;
  crcMatches_ = false;
}

int CSorrelDataBlock::parse() {
  if (!headAccepted(kBlockHeadSize, false, true)) return 1;
  // Times follow the file header's time form; seconds-form times are
  // converted only with form 1.
  order_ = {bigEndian(), static_cast<std::uint16_t>(timeForm() == 0 ? 0 : (timeForm() == 1 ? 1 : 2))};
  return walk();
}

int CSorrelDataBlock::walk() {
  const ByteView v = fileView();
  const std::uint8_t* base = v.data();
  std::size_t at = kBlockHeadSize;
  const auto remaining = [&] { return usedSize() - at; };
  const auto span = [&](std::size_t length) { return std::span<const std::uint8_t>(base + at, length); };
  bool crcOk = true;

  if (remaining() < kCommonRecordSize) return 1;
  const std::uint32_t cls = v.u32(at + common::kClass);
  if (std::memcmp(base + at, "KREC", 4) != 0 || base[at + 4] != 0 || (cls & kClassBits) != kClassBits ||
      (cls & 0xFFFFFFu) != kDataClass || !versionAccepted(v.u32(at + common::kVersion), common::kVersionLimit) ||
      v.u32(at + common::kLength) != kCommonRecordSize) {
    return 1;
  }
  common_ = decodeCommonRecord(span(kCommonRecordSize), order_.bigEndian);
  crcOk = common_.crcMatches;
  at += kCommonRecordSize;

  const auto table = [&](const TableShape& shape, Table& out) {
    if (remaining() < shape.minimum) return false;
    const std::uint32_t size = v.u32(at), count = v.u32(at + shape.countAt);
    const std::uint32_t recordSize = v.u32(at + shape.recordSizeAt);
    if (recordSize != shape.recordSize) return false;
    const std::int64_t expected =
        std::int64_t{recordSize} * (std::int64_t{count} - 1) + static_cast<std::int64_t>(shape.base);
    if (expected != std::int64_t{size} || size > remaining()) return false;
    if (decodeTable(shape.kind, span(size), order_, out) != SectionFault::None) return false;
    crcOk = crcOk && out.section.crcMatches;
    at += size;
    return true;
  };
  if (!table(kChannelShape, channels_) || !table(kGroupShape, groups_) || !table(kMessageShape, messages_)) return 1;

  if (remaining() < kBatchRecordSize || v.u32(at) != kBatchRecordSize) return 1;
  if (decodeBatch(span(kBatchRecordSize), order_, batch_) != SectionFault::None) return 1;
  crcOk = crcOk && batch_.crcMatches;
  at += kBatchRecordSize;

  // A data block must carry extension sections, each of a known type,
  // closed by the extension end marker.
  if (common_.view().u32(kCommonExtensionFlag) == 0) return 1;
  for (;;) {
    if (remaining() < kExtensionHeadSize) return 1;
    const std::uint32_t size = v.u32(at), type = v.u32(at + 4);
    if (type == kExtensionEnd) {
      at += kExtensionHeadSize;
      break;
    }
    if (size < kExtensionHeadSize || size > remaining()) return 1;
    if (!knownExtension(type, span(size), order_)) return 1;
    if (decodeExtension(type, span(size), order_, extensions_) != SectionFault::None) return 1;
    at += size;
  }
  crcOk = crcOk && extensions_.crcMatches;

  if (remaining() < 88) return 1;
  const std::uint32_t infoSize = v.u32(at + kSampleInfoSizeAt);
  const std::uint64_t states = v.u16(at + sample::kStateCount);
  if (infoSize != 8 * states + 112 || infoSize > remaining()) return 1;
  if (decodeSampleInfo(span(infoSize), order_, sampleInfo_) != SectionFault::None) return 1;
  crcOk = crcOk && sampleInfo_.crcMatches;
  at += infoSize;

  if (!table(kAlarmShape, alarms_)) return 1;

  if (remaining() < 24) return 1;
  const std::int32_t dataCount = sampleInfo_.view().i32(sample::kDataCount);
  if (checkDataTableHead(span(kDataTableHeadSize), order_, dataCount, data_) != SectionFault::None) return 1;
  if (std::uint64_t{static_cast<std::uint32_t>(dataCount)} * data_.recordSize + 18 != data_.size ||
      data_.size > remaining()) {
    return 1;
  }
  data_.crcMatches = crcMatches(span(data_.size));
  crcMatches_ = crcOk && data_.crcMatches;
  recordsAt_ = at + kDataTableHeadSize;
  return 0;
}

}  // namespace qm::readers::sorrel
