/*
 * Parses a fixed-layout Sorrel file in one forward pass at open. A Cursor walks the ByteSource and
 * throws ShortRead whenever a section would run past the end. readAll decodes the common record,
 * the channel, group and message tables, the batch, the optional extensions, the sample info, the
 * alarms and the data table head, in that order. The common record fixes the byte order that every
 * later size word is read with. Each section's CRC result is ANDed into one mismatch flag, which
 * is kept but does not fail the open. mapChannels and keepAlarms then build the lookups the
 * accessors use, and readRecords later reads data records straight from the source.
 */
#include "readers/sorrel/sorrel_fixed_parser.h"

#include <algorithm>

#include "readers/common/crc16.h"
#include "readers/sorrel/include/DllSorrelFileAccess.h"

namespace qm::readers::sorrel {
namespace {

constexpr std::uint32_t kFixedClassBits = 0x1;  // bit 0 of the class word
// The data table's CRC is taken in pieces of at most 1 << 20 bytes, so memory use stays bounded
// however large the table is.
constexpr std::size_t kCrcChunk = 1 << 20;
// Inclusive channel-number ranges that mapChannels counts; a number outside all three is still
// mapped but not counted.
constexpr std::int32_t kMeasuredFirst = 1, kMeasuredLast = 48, kMathFirst = 101, kMathLast = 160,
                       kExternalFirst = 201, kExternalLast = 440;

// A short read: the file ends inside the structure.
struct ShortRead {};

// Forward reader over a ByteSource that tracks an offset. Every read or skip checks fits first and
// throws ShortRead, which open turns into a read-error status. It keeps a reference, so it must
// not outlive the source.
class Cursor {
 public:
  Cursor(const ByteSource& source, FileOrder order) : source_(source), order_(order) {}

  std::uint64_t at() const { return at_; }
  void setOrder(FileOrder order) { order_ = order; }
  // Written as length <= size - at_ so that a huge length from a damaged size word cannot overflow
  // the sum. at_ only advances after this check, so the subtraction cannot wrap.
  bool fits(std::uint64_t length) const { return length <= source_.size() - at_; }

  std::vector<std::uint8_t> take(std::uint64_t length) {
    // Checked before allocating, so a damaged size word costs nothing.
    if (!fits(length)) throw ShortRead{};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    if (!source_.read(at_, bytes)) throw ShortRead{};
    at_ += length;
    return bytes;
  }
  // Like take, but leaves the offset where it was, so the same bytes are read again by the next
  // take.
  std::vector<std::uint8_t> peek(std::size_t length) const {
    if (!fits(length)) throw ShortRead{};
    std::vector<std::uint8_t> bytes(length);
    if (!source_.read(at_, bytes)) throw ShortRead{};
    return bytes;
  }
  // A section whose size word lies `sizeAt` bytes into its prefix.
  std::vector<std::uint8_t> section(std::size_t sizeAt) {
    // Peeks the prefix up to and including the 4-byte size word, then takes that many bytes from
    // the section start, so the result includes its own prefix. For example, with sizeAt 0 and a
    // size word of 120, it returns the 120 bytes starting at the size word.
    const auto prefix = peek(sizeAt + 4);
    return take(ByteView(prefix, order_.bigEndian ? Endian::Big : Endian::Little).u32(sizeAt));
  }
  void skip(std::uint64_t length) {
    if (!fits(length)) throw ShortRead{};
    at_ += length;
  }

 private:
  const ByteSource& source_;
  FileOrder order_;
  std::uint64_t at_ = 0;
};

// Callers pass only real faults, so in practice this yields NOT_SUPPORTED.
std::int32_t refusal(SectionFault fault) {
  return fault == SectionFault::None ? SORREL_STATUS_OK : SORREL_STATUS_NOT_SUPPORTED;
}

}  // namespace

// The source is stored before the null check, so a null source still replaces any earlier one.
// ShortRead thrown anywhere in readAll becomes READ_ERROR; other exceptions propagate.
std::int32_t CSorrelFixedFileParser::open(std::unique_ptr<ByteSource> source) {
  source_ = std::move(source);
  if (!source_) return SORREL_STATUS_CANNOT_OPEN;
  try {
    return readAll();
  } catch (const ShortRead&) {
    return SORREL_STATUS_READ_ERROR;
  }
}

std::int32_t CSorrelFixedFileParser::readAll() {
  // The default order only serves for the head; the real byte order is known once the common
  // record is decoded.
  Cursor in(*source_, {});
  // Peeked, not taken, so the cursor stays at offset 0 and the common record is then taken from
  // that same start.
  const auto head = in.peek(kCommonHeadSize);
  if (const auto fault = checkCommonHead(head, kFixedClassBits); fault != SectionFault::None) return refusal(fault);
  const auto commonBytes = in.take(kCommonRecordSize);
  common_ = decodeCommonRecord(commonBytes, commonIsBigEndian(commonBytes));
  order_ = fileOrderOf(common_);
  in.setOrder(order_);
  // Starts from the common record's check; every later section's result is ANDed in.
  bool crcOk = common_.crcMatches;

  const TableKind leading[] = {TableKind::Channel, TableKind::Group, TableKind::Message};
  Table* leadingTables[] = {&channels_, &groups_, &messages_};
  for (std::size_t t = 0; t < 3; ++t) {
    if (const auto f = decodeTable(leading[t], in.section(0), order_, *leadingTables[t]); f != SectionFault::None) {
      return refusal(f);
    }
    crcOk = crcOk && leadingTables[t]->section.crcMatches;
  }
  if (const auto f = decodeBatch(in.section(0), order_, batch_); f != SectionFault::None) return refusal(f);
  crcOk = crcOk && batch_.crcMatches;

  // When the common flag is set, blocks follow until one whose type word at offset 4 is
  // kExtensionEnd. Only that block's head is skipped.
  if (common_.view().u32(common::kExtensionFlag) != 0) {
    while (true) {
      const auto prefix = in.peek(kExtensionHeadSize);
      const ByteView p(prefix, order_.bigEndian ? Endian::Big : Endian::Little);
      const std::uint32_t type = p.u32(4);
      if (type == kExtensionEnd) {
        in.skip(kExtensionHeadSize);
        break;
      }
      const std::uint32_t size = p.u32(0);
      // A size below the head would stop the cursor from advancing (size 0 would loop forever), so
      // the file is refused.
      if (size < kExtensionHeadSize) return SORREL_STATUS_NOT_SUPPORTED;
      const auto bytes = in.take(size);
      // Unknown blocks are consumed without being decoded.
      if (!knownExtension(type, bytes, order_)) continue;
      if (const auto f = decodeExtension(type, bytes, order_, extensions_); f != SectionFault::None) return refusal(f);
    }
    crcOk = crcOk && extensions_.crcMatches;
  }

  if (const auto f = decodeSampleInfo(in.section(kSampleInfoSizeAt), order_, sampleInfo_); f != SectionFault::None) {
    return refusal(f);
  }
  crcOk = crcOk && sampleInfo_.crcMatches;
  if (const auto f = decodeTable(TableKind::Alarm, in.section(0), order_, alarms_); f != SectionFault::None) {
    return refusal(f);
  }
  crcOk = crcOk && alarms_.section.crcMatches;

  // Kept because peek does not advance and the CRC reads below use absolute offsets.
  const std::uint64_t dataAt = in.at();
  const auto dataHead = in.peek(kDataTableHeadSize);
  if (const auto f = checkDataTableHead(dataHead, order_, dataCount(), data_); f != SectionFault::None) {
    return refusal(f);
  }
  // The whole table, not just its head, must lie inside the file before any of it is read.
  if (!in.fits(data_.size)) return SORREL_STATUS_READ_ERROR;
  // The table may be large: its CRC is taken in chunks.
  std::uint16_t crc = kCrc16Start;
  // The CRC covers everything but the trailing stored CRC. For example, with 2.5 MiB covered, the
  // loop reads 1 MiB, 1 MiB and then 0.5 MiB.
  const std::uint64_t covered = data_.size - kSectionCrcSize;
  std::vector<std::uint8_t> chunk;
  for (std::uint64_t done = 0; done < covered;) {
    chunk.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kCrcChunk, covered - done)));
    if (!source_->read(dataAt + done, chunk)) return SORREL_STATUS_READ_ERROR;
    crc = crc16Update(crc, chunk.size(), chunk.data());
    done += chunk.size();
  }
  std::vector<std::uint8_t> stored(kSectionCrcSize);
  if (!source_->read(dataAt + covered, stored)) return SORREL_STATUS_READ_ERROR;
  // The stored CRC is read little-endian whatever the file's order.
  data_.crcMatches = crc == ByteView(stored).u16le(0);
  crcOk = crcOk && data_.crcMatches;
  recordsAt_ = dataAt + kDataTableHeadSize;

  // A mismatch is only recorded; the open still succeeds.
  crcMismatch_ = !crcOk;
  // Runs last because keepAlarms needs the channel map and the first sample number from the sample
  // info.
  mapChannels();
  keepAlarms();
  return SORREL_STATUS_OK;
}

// The first channel with a given number wins, and later duplicates leave the map unchanged.
// Numbers outside the map stay unmapped but can still be counted.
void CSorrelFixedFileParser::mapChannels() {
  channelMap_.fill(-1);
  for (std::uint32_t i = 0; i < channels_.count; ++i) {
    const std::int16_t number = channels_.record(i).i16(channel::kNumber);
    if (number >= 0 && static_cast<std::size_t>(number) < kChannelMapSize && channelMap_[number] < 0) {
      channelMap_[static_cast<std::size_t>(number)] = static_cast<std::int16_t>(i);
    }
    if (number >= kMeasuredFirst && number <= kMeasuredLast) ++counts_.measured;
    if (number >= kMathFirst && number <= kMathLast) ++counts_.math;
    if (number >= kExternalFirst && number <= kExternalLast) ++counts_.external;
  }
  const std::uint32_t groups = groups_.count;
  // One bit per group, so 3 groups give 0b111. At 64 or more every bit is set, since shifting by
  // 64 is undefined.
  groupMask_ = groups >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << groups) - 1;
}

// Unmapped numbers read -1 from the fill in mapChannels.
std::int32_t CSorrelFixedFileParser::channelIndex(std::int32_t number) const {
  if (number < 0 || static_cast<std::size_t>(number) >= kChannelMapSize) return -1;
  return channelMap_[static_cast<std::size_t>(number)];
}

// Keeps the alarms whose channel resolves, plus those for every channel (index -1). Each one's
// position is its sample number minus the first sample, so sample 1005 with a first sample of 1000
// gives position 5.
void CSorrelFixedFileParser::keepAlarms() {
  const std::int64_t first = firstSample();
  std::vector<KeptAlarm> kept;
  for (std::uint32_t i = 0; i < alarms_.count; ++i) {
    const ByteView r = alarms_.record(i);
    const std::uint16_t number = r.u16(alarm::kChannel);
    std::int32_t index = -1;
    if (number != alarm::kEveryChannel) {
      // The word is taken as signed, so channel words above 32767 become negative and are dropped.
      index = channelIndex(static_cast<std::int16_t>(number));
      if (index < 0) continue;
    }
    const std::int64_t sampleNumber = r.i64(alarm::kSample);
    const auto position = static_cast<std::int32_t>(static_cast<std::uint64_t>(sampleNumber) -
                                                    static_cast<std::uint64_t>(first));
    kept.push_back({index, sampleNumber, position, r.i16(alarm::kStatus), r.u16(alarm::kLevelBits), i});
  }
  hasEvents_ = !kept.empty();
  // Events are built from all kept records, including those before the first sample, because the
  // erase comes after.
  if (hasEvents_) events_.build(kept, channels_.count);
  // Records before the first sample are dropped, unless none reaches it.
  const auto reaching =
      std::find_if(kept.begin(), kept.end(), [&](const KeptAlarm& k) { return k.sampleNumber >= first; });
  // Only a leading run is dropped, so a later record before the first sample stays. If no record
  // reaches the first sample, all are kept.
  if (reaching != kept.end()) kept.erase(kept.begin(), reaching);
  kept_ = std::move(kept);
}

// Offsets are computed in 64 bits. With a recordSize of 40 and first 3, the read starts 120 bytes
// past recordsAt_.
bool CSorrelFixedFileParser::readRecords(std::int32_t first, std::int32_t count, std::vector<std::uint8_t>& out) const {
  const std::uint64_t length = std::uint64_t{data_.recordSize} * static_cast<std::uint64_t>(count);
  out.resize(static_cast<std::size_t>(length));
  return source_->read(recordsAt_ + std::uint64_t{data_.recordSize} * static_cast<std::uint64_t>(first), out);
}

}  // namespace qm::readers::sorrel
