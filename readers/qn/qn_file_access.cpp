/*
 * Opens a QN data file and serves its header tables and FIFO data. Opening reads the prefix
 * (magic, byte-order byte, header size), then the whole header area, checks its version and file
 * type, and decodes it into header_. It then walks the unit blocks and their FIFO blocks to build
 * units_, where each QnFifo carries the offset of its data area and the slot offsets of its
 * channels. source_, order_, header_ and units_ are set only by a successful open, and any failure
 * calls close(). The table getters copy from header_. The FIFO readers check their arguments
 * against the FIFO and pass source_ and order_ to QnFifo.
 */
#include "readers/qn/qn_file_access.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "readers/common/byte_view.h"
#include "readers/qn/include/DllQNFileAccess.h"
#include "readers/qn/qn_field_maps.h"
#include "readers/qn/qn_time.h"

namespace qm::readers::qn {
namespace {

// Byte offsets inside the fixed header, read through a view in file order before the header area
// is decoded.
constexpr std::size_t kVersionAt = offsetof(QnFixedHeader, version);
constexpr std::size_t kFileTypeAt = offsetof(QnFixedHeader, fileType);
// Starting value of the minimum in GetRoundStartEndTime, which caps the rounding interval; it is
// also the interval used when the file has no FIFOs.
constexpr std::uint32_t kLongestRoundingInterval = 1000;

// A negative index is rejected before the cast, because the cast would otherwise turn it into a
// huge size_t.
bool validIndex(int index, std::size_t count) {
  return index >= 0 && static_cast<std::size_t>(index) < count;
}

bool validSlotSize(int size) { return size == kShortSlotSize || size == kFloatSlotSize; }

// A unit or FIFO header: the block size word, then the header in file order.
template <typename Header>
bool readBlockHead(const ByteSource& source, std::uint64_t at, Endian order,
                   std::span<const Field> fields, std::uint32_t& blockSize, Header& header) {
  // The size word and the header are converted together in this buffer, then copied into the typed
  // values. A little-endian file is copied as it is.
  std::array<std::uint8_t, kBlockSizeWord + sizeof(Header)> bytes{};
  if (!source.read(at, bytes)) return false;
  if (order == Endian::Big) {
    swapField(bytes.data(), kBlockSizeWord);
    swapFields(std::span(bytes).subspan(kBlockSizeWord), fields);
  }
  std::memcpy(&blockSize, bytes.data(), kBlockSizeWord);
  std::memcpy(&header, bytes.data() + kBlockSizeWord, sizeof(Header));
  return true;
}

// The channels of one FIFO with the offset of each one's value slot: the
// slots of the channels with a smaller position come first.
std::vector<QnChannelSlot> channelSlots(const std::vector<QNFileChannelR0102>& channels,
                                        std::uint32_t unit, std::uint32_t fifo) {
  // Keeps only the channels of this unit and FIFO. The stable sort keeps file order among equal
  // positions.
  std::vector<const QNFileChannelR0102*> members;
  for (const auto& c : channels) {
    if (c.unitIndex == unit && c.fifoIndex == fifo) members.push_back(&c);
  }
  std::stable_sort(members.begin(), members.end(),
                   [](auto* a, auto* b) { return a->position < b->position; });
  std::vector<QnChannelSlot> slots;
  // Channels sharing a position get the same offset, and samePosition is added to `before` only
  // when the position changes. Example: two channels at position 1 with slot sizes a and b both
  // get offset 0, and a channel at position 3 gets offset a + b.
  std::uint64_t before = 0;  // slot bytes of the positions already passed
  std::uint64_t samePosition = 0;
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (i > 0 && members[i]->position != members[i - 1]->position) {
      before += samePosition;
      samePosition = 0;
    }
    slots.push_back({members[i]->position, before});
    // A slot is the alarm word plus the value width taken from the channel's valueWord.
    samePosition += kAlarmWordSize + (members[i]->valueWord & kValueWidthMask);
  }
  return slots;
}

}  // namespace

int CDllQnFileAccess::openReadFileInfo(const std::string& path) {
  auto source = FileSource::open(path);
  // A failed open still closes, so no earlier file stays open behind a failed call.
  if (!source) {
    close();
    return QN_STATUS_CANNOT_OPEN;
  }
  // The file is read through a CachedSource over the FileSource.
  return openReadFileInfo(std::make_unique<CachedSource>(std::move(source)));
}

int CDllQnFileAccess::openReadFileInfo(std::unique_ptr<ByteSource> source) {
  // The lambda lets every early return pass through the single close() check below.
  close();
  const int status = [&]() -> int {
    std::array<std::uint8_t, kPrefixSize> prefix{};
    if (!source->read(0, prefix)) return QN_STATUS_READ_ERROR;
    // The first two bytes must match kMagic and the third must be zero.
    if (prefix[0] != kMagic[0] || prefix[1] != kMagic[1] || prefix[2] != 0) {
      return QN_STATUS_BAD_MAGIC;
    }
    // A zero fourth byte means big-endian; any other value means little-endian. The writer uses
    // the same rule.
    order_ = prefix[3] == 0 ? Endian::Big : Endian::Little;
    const auto headerSize = loadUnsigned<std::uint32_t>(prefix.data() + 4, order_);
    // The area must hold the fixed header and cannot be larger than the whole source, so the
    // allocation below stays bounded.
    if (headerSize < sizeof(QnFixedHeader) || headerSize > source->size()) {
      return QN_STATUS_READ_ERROR;
    }
    std::vector<std::uint8_t> area(headerSize);
    if (!source->read(0, area)) return QN_STATUS_READ_ERROR;

    const ByteView fileOrder(area, order_);
    if (static_cast<std::int32_t>(fileOrder.u32(kVersionAt)) > static_cast<std::int32_t>(kMaxVersion)) {
      return QN_STATUS_VERSION;
    }
    if (fileOrder.u16(kFileTypeAt) != kDataFileType) return QN_STATUS_FILE_TYPE;

    // walkHeaderArea checks that the tables lie inside the area, converting big-endian fields to
    // host order. The unit count is capped before units are read.
    const auto layout =
        walkHeaderArea(area, order_ == Endian::Big ? Conversion::BigToHost : Conversion::None);
    if (!layout || layout->unitCount > kMaxUnits) return QN_STATUS_READ_ERROR;
    header_ = decodeHeaderArea(area, *layout);
    // source_ must be set before readUnitFifoHeaders, which reads through it.
    source_ = std::move(source);
    return readUnitFifoHeaders();
  }();
  // On failure, close() also drops any units already read, so a partly read file is never left
  // open.
  if (status != QN_STATUS_OK) close();
  return status;
}

// Unit u starts after the header area and the blocks of units 0 to u - 1;
// its FIFO blocks follow its header. Every block must lie inside its parent.
int CDllQnFileAccess::readUnitFifoHeaders() {
  // Unit 0 starts right after the header area.
  std::uint64_t unitStart = header_.fixed.headerSize;
  for (std::uint32_t u = 0; u < header_.unitCount; ++u) {
    QnUnit unit{};
    if (!readBlockHead(*source_, unitStart, order_, kUnitHeaderFields, unit.blockSize, unit.header)) {
      return QN_STATUS_READ_ERROR;
    }
    // The unit header may be longer than the struct; the extra bytes are skipped, because the
    // FIFOs start at headerLength.
    const std::uint64_t headerLength = unit.header.headerLength;
    if (headerLength < sizeof(QNFileUnitHeaderR0100) ||
        unit.blockSize < kBlockSizeWord + headerLength || unit.header.fifoCount > kMaxFifosPerUnit) {
      return QN_STATUS_READ_ERROR;
    }
    // blockSize is 32-bit, so this 64-bit sum cannot wrap.
    const std::uint64_t unitEnd = unitStart + unit.blockSize;
    std::uint64_t fifoStart = unitStart + kBlockSizeWord + headerLength;
    for (std::uint32_t f = 0; f < unit.header.fifoCount; ++f) {
      std::uint32_t blockSize = 0;
      QNFileFifoHeaderR0102 header{};
      if (!readBlockHead(*source_, fifoStart, order_, kFifoHeaderFields, blockSize, header)) {
        return QN_STATUS_READ_ERROR;
      }
      const std::uint64_t fifoHeaderLength = header.headerLength;
      // Each FIFO block must fit in what is left of its unit. This keeps fifoStart at or below
      // unitEnd, so unitEnd - fifoStart never wraps.
      if (fifoHeaderLength < sizeof(QNFileFifoHeaderR0102) ||
          blockSize < kBlockSizeWord + fifoHeaderLength || blockSize > unitEnd - fifoStart) {
        return QN_STATUS_READ_ERROR;
      }
      // The FIFO's data area starts after its size word and its full header length.
      unit.fifos.emplace_back(blockSize, header, fifoStart + kBlockSizeWord + fifoHeaderLength,
                              channelSlots(header_.channels, u, f));
      fifoStart += blockSize;
    }
    units_.push_back(std::move(unit));
    // The next unit starts at the end of this block, whatever the FIFOs used of it.
    unitStart = unitEnd;
  }
  return QN_STATUS_OK;
}

void CDllQnFileAccess::close() {
  source_.reset();
  order_ = Endian::Little;
  header_ = QnHeaderArea{};
  units_.clear();
}

void CDllQnFileAccess::GetQnFileComment(char* buffer, std::size_t length) const {
  if (!buffer) return;
  // Example: with length 10 and a 4-byte comment, 4 bytes are copied and 6 zeros follow. A comment
  // of length bytes or more fills the buffer with no terminator.
  const std::size_t n = std::min(length, header_.comment.size());
  std::memcpy(buffer, header_.comment.data(), n);
  std::memset(buffer + n, 0, length - n);
}

int CDllQnFileAccess::GetQnFileChannelInfo(int channel, QNFileChannelR0102& out) const {
  // An empty table reports TABLE_ABSENT before any index check, so a bad index into an empty table
  // gives 3, not -1.
  if (header_.channels.empty()) return QN_STATUS_TABLE_ABSENT;
  if (!validIndex(channel, header_.channels.size())) return QN_STATUS_BAD_ARGUMENT;
  out = header_.channels[static_cast<std::size_t>(channel)];
  return QN_STATUS_OK;
}

int CDllQnFileAccess::GetQnFileConstants(std::vector<QNFileConstantR0100>& out) const {
  if (header_.constants.empty()) return QN_STATUS_TABLE_ABSENT;
  out = header_.constants;
  return QN_STATUS_OK;
}

int CDllQnFileAccess::GetQnFileTimers(std::vector<QNFileTimerR0100>& out) const {
  if (header_.timers.empty()) return QN_STATUS_TABLE_ABSENT;
  out = header_.timers;
  return QN_STATUS_OK;
}

int CDllQnFileAccess::GetQnFileMathChExpression(int index, QNFileMathR0100& out) const {
  if (header_.maths.empty()) return QN_STATUS_TABLE_ABSENT;
  if (!validIndex(index, header_.maths.size())) return QN_STATUS_BAD_ARGUMENT;
  out = header_.maths[static_cast<std::size_t>(index)];
  return QN_STATUS_OK;
}

int CDllQnFileAccess::GetQnFileGroupName(int group, char (&name)[32]) const {
  if (header_.groups.empty()) return QN_STATUS_TABLE_ABSENT;
  if (!validIndex(group, header_.groups.size())) return QN_STATUS_BAD_ARGUMENT;
  // sizeof(name) is 32, the size of the referenced array.
  std::memcpy(name, header_.groups[static_cast<std::size_t>(group)].name, sizeof(name));
  return QN_STATUS_OK;
}

int CDllQnFileAccess::GetQnFileGroupChInfo(int group, int entry, QNFileDispChR0100& out) const {
  if (header_.groups.empty()) return QN_STATUS_TABLE_ABSENT;
  // The entry index is bounded by the fixed group size, not by a record count.
  if (!validIndex(group, header_.groups.size()) || !validIndex(entry, kChannelsPerGroup)) {
    return QN_STATUS_BAD_ARGUMENT;
  }
  out = header_.groups[static_cast<std::size_t>(group)].entries[entry];
  return QN_STATUS_OK;
}

int CDllQnFileAccess::GetQnFileGroupInfo(std::vector<QnGroup>& out) const {
  if (header_.groups.empty()) return QN_STATUS_TABLE_ABSENT;
  out = header_.groups;
  return QN_STATUS_OK;
}

int CDllQnFileAccess::GetQnFileMarkData(int index, QNFileMarkR0100& out) const {
  if (header_.marks.empty()) return QN_STATUS_TABLE_ABSENT;
  if (!validIndex(index, header_.marks.size())) return QN_STATUS_BAD_ARGUMENT;
  out = header_.marks[static_cast<std::size_t>(index)];
  return QN_STATUS_OK;
}

int CDllQnFileAccess::GetQnFileRefFileNo(int index, std::int64_t& out) const {
  if (header_.referenceFiles.empty()) return QN_STATUS_TABLE_ABSENT;
  if (!validIndex(index, header_.referenceFiles.size())) return QN_STATUS_BAD_ARGUMENT;
  out = header_.referenceFiles[static_cast<std::size_t>(index)];
  return QN_STATUS_OK;
}

int CDllQnFileAccess::GetQnFileUnitDataHeader(int unit, QNFileUnitHeaderR0100& out) const {
  if (units_.empty()) return QN_STATUS_TABLE_ABSENT;
  if (!validIndex(unit, units_.size())) return QN_STATUS_BAD_ARGUMENT;
  out = units_[static_cast<std::size_t>(unit)].header;
  return QN_STATUS_OK;
}

const QnFifo* CDllQnFileAccess::fifo(int unit, int fifo) const {
  if (!validIndex(unit, units_.size())) return nullptr;
  const auto& fifos = units_[static_cast<std::size_t>(unit)].fifos;
  // nullptr for an unknown unit or FIFO; every FIFO reader maps this to BAD_ARGUMENT.
  return validIndex(fifo, fifos.size()) ? &fifos[static_cast<std::size_t>(fifo)] : nullptr;
}

int CDllQnFileAccess::GetQnFileFifoHeader(int unit, int fifoIndex, QNFileFifoHeaderR0102& out) const {
  const QnFifo* f = fifo(unit, fifoIndex);
  if (!f) return QN_STATUS_BAD_ARGUMENT;
  out = f->header();
  return QN_STATUS_OK;
}

int CDllQnFileAccess::GetQnFileFifoData(int unit, int fifoIndex, int position,
                                        const ScanColumns& out, int count, int valueSize,
                                        int start) const {
  const QnFifo* f = fifo(unit, fifoIndex);
  if (!f || position < 0 || !validSlotSize(valueSize) || count < 0 || start < 0) {
    return QN_STATUS_BAD_ARGUMENT;
  }
  // The position matters only for the value slot: the times of a FIFO
  // (of a file without channels, say) are read without naming a channel.
  const QnChannelSlot* channel = f->channel(static_cast<std::uint32_t>(position));
  const bool slotWanted = out.alarmWords != nullptr || out.values != nullptr;
  // The sum is computed in 64 bits, so two ints near INT_MAX cannot overflow. Example: start 5 and
  // count 10 against 12 scans give 15 > 12, which is rejected.
  if ((slotWanted && !channel) ||
      std::uint64_t{static_cast<std::uint32_t>(start)} + static_cast<std::uint32_t>(count) > f->scanCount()) {
    return QN_STATUS_BAD_ARGUMENT;
  }
  return f->readScans(*source_, order_, channel, valueSize, static_cast<std::uint64_t>(start),
                      static_cast<std::uint64_t>(count), out);
}

int CDllQnFileAccess::GetQnFileFifoData(int unit, int fifoIndex, int firstPosition, int count,
                                        std::span<const QNDllChReadBuffer> buffers) const {
  const QnFifo* f = fifo(unit, fifoIndex);
  // count is checked against scanCount here; the per-buffer slot sizes are checked below.
  if (!f || firstPosition < 0 || count < 0 || static_cast<std::uint32_t>(count) > f->scanCount()) {
    return QN_STATUS_BAD_ARGUMENT;
  }
  const auto channels = f->channelsFrom(static_cast<std::uint32_t>(firstPosition));
  // There must be as many channels from firstPosition onward as there are buffers. Reading starts
  // at the first of those channels.
  if (channels.empty() || buffers.size() > channels.size() ||
      std::any_of(buffers.begin(), buffers.end(), [](const auto& b) { return !validSlotSize(b.valueSize); })) {
    return QN_STATUS_BAD_ARGUMENT;
  }
  return f->readChannels(*source_, order_, channels.front(), static_cast<std::uint64_t>(count), buffers);
}

int CDllQnFileAccess::GetQnCfFileFifoScanDataByIndex(int unit, int fifoIndex, int position,
                                                     const ScanColumns& out, int count,
                                                     int valueSize, int start, int step,
                                                     int base) const {
  const QnFifo* f = fifo(unit, fifoIndex);
  // step must be at least 1, and count is checked against scanCount. Whether a slot lies beyond
  // the ring is decided in readSlots.
  if (!f || position < 0 || !validSlotSize(valueSize) || count < 0 || start < 0 || step < 1 ||
      base < 0 || static_cast<std::uint32_t>(count) > f->scanCount()) {
    return QN_STATUS_BAD_ARGUMENT;
  }
  const QnChannelSlot* channel = f->channel(static_cast<std::uint32_t>(position));
  // A channel is always required here, because readSlots takes it by reference.
  if (!channel) return QN_STATUS_BAD_ARGUMENT;
  return f->readSlots(*source_, order_, *channel, valueSize, static_cast<std::uint64_t>(base),
                      static_cast<std::uint64_t>(start), static_cast<std::uint64_t>(step),
                      static_cast<std::uint64_t>(count), out);
}

int CDllQnFileAccess::GetQnFileFifoPCTime(int unit, int fifoIndex, std::int64_t* pcTimes,
                                          int count) const {
  const QnFifo* f = fifo(unit, fifoIndex);
  if (!f || count < 0 || static_cast<std::uint32_t>(count) > f->scanCount()) {
    return QN_STATUS_BAD_ARGUMENT;
  }
  ScanColumns out;
  out.pcTimes = pcTimes;
  // No channel is named and only the PC time column is set, reading the oldest count scans.
  return f->readScans(*source_, order_, nullptr, kShortSlotSize, 0, static_cast<std::uint64_t>(count), out);
}

int CDllQnFileAccess::GetQnFileFifoScanDataEndPCTime(int unit, int fifoIndex, int n,
                                                     std::int64_t& pcTime) const {
  const QnFifo* f = fifo(unit, fifoIndex);
  // n counts from 1, so scan n - 1 is read. Example: n = 1 reads the oldest scan.
  if (!f || n < 1 || static_cast<std::uint32_t>(n) > f->scanCount()) return QN_STATUS_BAD_ARGUMENT;
  // Zeroed first, so pcTime is 0 when no PC time is written.
  pcTime = 0;
  ScanColumns out;
  out.pcTimes = &pcTime;
  return f->readScans(*source_, order_, nullptr, kShortSlotSize, static_cast<std::uint64_t>(n - 1), 1, out);
}

std::int64_t CDllQnFileAccess::GetLastDataPCTime() const {
  const QnFifo* best = nullptr;
  unsigned __int128 bestWeight = 0;
  for (const auto& unit : units_) {
    for (const auto& f : unit.fifos) {
      // The weight is scanCount × word48 × samplingInterval in 128 bits, so the product of these
      // fields does not wrap. Because the comparison is strict, the first FIFO wins a tie.
      const unsigned __int128 weight = static_cast<unsigned __int128>(f.scanCount()) *
                                       f.header().word48 * f.header().samplingInterval;
      if (!best || weight > bestWeight) {
        best = &f;
        bestWeight = weight;
      }
    }
  }
  if (!best || best->scanCount() == 0) return 0;
  std::int64_t pcTime = 0;
  ScanColumns out;
  out.pcTimes = &pcTime;
  const int status = best->readScans(*source_, order_, nullptr, kShortSlotSize, best->scanCount() - 1, 1, out);
  // Returns 0 when the read fails, just as it does for a file with no FIFO or no scans.
  return status == QN_STATUS_OK ? pcTime : 0;
}

std::uint32_t CDllQnFileAccess::GetQNFileMaxFifoDataNum() const {
  std::uint32_t most = 0;
  for (const auto& unit : units_) {
    // The largest scanCount of any FIFO, or 0 when there are no FIFOs.
    for (const auto& f : unit.fifos) most = std::max(most, f.scanCount());
  }
  return most;
}

void CDllQnFileAccess::GetRoundStartEndTime(QNTime& start, QNTime& end) const {
  std::uint32_t interval = kLongestRoundingInterval;
  for (const auto& unit : units_) {
    // The smallest sampling interval of any FIFO, at most 1000.
    for (const auto& f : unit.fifos) interval = std::min(interval, f.header().samplingInterval);
  }
  RoundStartEndTime(interval, start, end);
}

}  // namespace qm::readers::qn
