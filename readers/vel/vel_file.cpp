/*
 * Opens a Vel file through a ByteSource and answers queries on it. open reads the header and
 * checks its counts, bounds the directory and channel table against the file size, then runs
 * readChannels, locateSections (which also reads the batch block and the groups) and readAlarms in
 * that order. The order matters: the standard sections are placed after a table sized by the
 * channel count, and the alarm pass needs both the channel map and the alarm section. Sections are
 * clamped to the records lying whole in the file, so later reads of single alarms and messages by
 * index stay inside it. Column reads go through a cache of every value column, built on first use,
 * or straight from the ring when the cache is refused.
 */
#include "readers/vel/vel_file.h"

#include <algorithm>
#include <limits>

#include "readers/vel/include/DllVelCommon.h"
#include "readers/vel/vel_crc.h"

namespace qm::readers::vel {
namespace {

// Non-math channels numbered from here up to the layout's channelNumbers count as external; lower
// numbers count as measuring.
constexpr std::int32_t kFirstExternalChannel = 100;
// Alarm records are read in pieces of at most this many bytes: 65536 / 28 gives 2340 records per
// read.
constexpr std::uint64_t kChunkBytes = 64 * 1024;

// Type codes in the first byte of an extended directory entry; locateSections skips entries with
// any other code.
enum DirectoryType : std::uint8_t { kAlarmEntry = 0, kMessageEntry = 16, kBatchEntry = 32, kGroupEntry = 48 };

// Comparing length with size - offset, once offset <= size holds, cannot wrap the way offset +
// length could.
bool inside(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
  return offset <= size && length <= size - offset;
}

// The records of a section that lie whole inside the file.
VelSection clamped(std::uint64_t offset, std::uint64_t stored, std::uint64_t recordSize, std::uint64_t fileSize) {
  // An offset past the end keeps no records. Otherwise the count is capped at the whole records
  // left: offset 1000, size 1100 and 28-byte records give 100 / 28 = 3, however many are stored.
  if (offset > fileSize) return {offset, 0};
  return {offset, static_cast<std::uint32_t>(std::min(stored, (fileSize - offset) / recordSize))};
}

// Negative counts in the signed header words read as 0.
std::uint64_t nonNegative(std::int16_t count) { return count > 0 ? static_cast<std::uint64_t>(count) : 0; }

}  // namespace

int VelFile::open(std::unique_ptr<ByteSource> source, const VelLayout& layout, const ReaderProfile& profile) {
  // Set before any early return; the helpers below read the layout through layout_.
  layout_ = &layout;
  const std::uint64_t size = source->size();
  // Rejecting a source shorter than the header also ensures the readExact below has its bytes.
  if (size < layout.headerSize) return VEL_STATUS_NOT_THIS_FORMAT;
  const auto headerBytes = source->readExact(0, layout.headerSize);
  const ByteView headerView(headerBytes, Endian::Big);
  header_ = decodeHeader(headerView, layout);
  const VelHeader& h = header_;
  // These checks hold the later arithmetic: a positive channel count and record size, recordsKept
  // from 1 to INT32_MAX so record indices fit in int32, and oldestSlot a slot of the ring.
  if (h.channelCount <= 0 || h.recordSize <= 0 || h.recordsKept == 0 ||
      h.recordsKept > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) ||
      h.oldestSlot >= h.recordsKept) {
    return VEL_STATUS_NOT_THIS_FORMAT;
  }

  // The directory lies between the header and the channel table, so a
  // channel table inside the file has its directory inside too.
  const std::uint64_t entries = layout.hasDirectory ? headerView.u16(extended_at::kDirectoryCount) : 0;
  // Example: 3 entries in the extended layout put the table at 208 + 48 + 4 = 260; 12 channels
  // then need 12 × 64 = 768 bytes.
  const std::uint64_t tableAt = channelTableAt(layout, entries);
  const std::uint64_t tableBytes = kChannelRecordSize * static_cast<std::uint64_t>(h.channelCount);
  if (!inside(tableAt, tableBytes, size)) return VEL_STATUS_NOT_THIS_FORMAT;
  const auto directory =
      source->readExact(layout.headerSize, static_cast<std::size_t>(kDirectoryEntrySize * entries));
  const auto table = source->readExact(tableAt, static_cast<std::size_t>(tableBytes));
  // The source is taken over only after the structural reads; every helper below reads through
  // source_.
  source_ = std::move(source);

  if (!readChannels(ByteView(table, Endian::Big))) return VEL_STATUS_NOT_THIS_FORMAT;
  locateSections(headerView, ByteView(directory, Endian::Big));
  if (!readAlarms()) return VEL_STATUS_NOT_THIS_FORMAT;

  timing_ = headerTiming(h, profile);
  // The CRC result is kept for crcStatus() and does not decide what open returns.
  crcStatus_ = checkCrcs(*source_, tableAt);
  return VEL_STATUS_OK;
}

// Decodes each 64-byte channel record and refuses the table if a channel's values run past
// recordSize. There is one value per record, or two in a display file: offset 10 and width 4 in a
// display file end at 10 + 8 = 18, which must be at most recordSize. Each accepted channel is
// mapped from its number to its table index and counted as math, external or measuring.
bool VelFile::readChannels(const ByteView& table) {
  const auto count = static_cast<std::size_t>(header_.channelCount);
  const std::uint32_t perRecord = valuesPerRecord();
  // The map gets one slot for each channel number the layout allows.
  map_ = ChannelMap(layout_->channelNumbers);
  channels_.clear();
  for (std::size_t i = 0; i < count; ++i) {
    const VelChannel c = decodeChannel(table.sub(kChannelRecordSize * i, kChannelRecordSize));
    if (c.valueOffset < 0 ||
        static_cast<std::int32_t>(c.valueOffset) + static_cast<std::int32_t>(c.valueWidth() * perRecord) >
            header_.recordSize) {
      return false;
    }
    map_.set(c.number, static_cast<std::int32_t>(i));
    if (c.isMath()) {
      ++math_;
    } else if (c.number >= kFirstExternalChannel && c.number < layout_->channelNumbers) {
      ++external_;
    } else {
      ++measuring_;
    }
    channels_.push_back(c);
  }
  return true;
}

// Standard layout: the sections follow the channel table in the order
// alarms, messages, batch block, their sizes from the header's counts.
// Extended layout: the last directory entry of each type says where a
// section lies; entries of other types are skipped.
void VelFile::locateSections(const ByteView& header, const ByteView& directory) {
  const std::uint64_t size = source_->size();
  if (!layout_->hasDirectory) {
    const std::uint64_t alarms = nonNegative(header.i16(standard_at::kAlarmCount));
    const std::uint64_t messages = nonNegative(header.i16(standard_at::kMessageCount));
    // Example: 12 channels put the alarms at 320 + 768 = 1088, and 5 alarms put the messages at
    // 1088 + 140 = 1228.
    const std::uint64_t alarmsAt = layout_->headerSize + kChannelRecordSize * channels_.size();
    const std::uint64_t messagesAt = alarmsAt + kAlarmRecordSize * alarms;
    const std::uint64_t batchAt = messagesAt + kMessageRecordSize * messages;
    // Clamping keeps only whole records inside the file, even when the header's counts run past
    // its end.
    alarmSection_ = clamped(alarmsAt, alarms, kAlarmRecordSize, size);
    messageSection_ = clamped(messagesAt, messages, kMessageRecordSize, size);
    readBatch(batchAt, header.i16(standard_at::kBatchWord) != 0);
    groups_ = standardGroups(header);
    return;
  }
  VelSection alarms, messages, batch, groups;  // as listed; the count of a batch entry is a flag
  // A later entry of a type replaces an earlier one. A type with no entry keeps offset 0 and count
  // 0, which gives an empty section, an absent batch or all-default groups.
  for (std::size_t e = 0; e < directory.size() / kDirectoryEntrySize; ++e) {
    const ByteView entry = directory.sub(kDirectoryEntrySize * e, kDirectoryEntrySize);
    // The offset sits at bytes 4 to 7 and the count at bytes 8 to 11, both big-endian.
    const VelSection listed{entry.u32(4), entry.u32(8)};
    switch (entry.u8(0)) {
      case kAlarmEntry:
        alarms = listed;
        break;
      case kMessageEntry:
        messages = listed;
        break;
      case kBatchEntry:
        batch = listed;
        break;
      case kGroupEntry:
        groups = listed;
        break;
      default:
        break;
    }
  }
  alarmSection_ = clamped(alarms.offset, alarms.count, kAlarmRecordSize, size);
  messageSection_ = clamped(messages.offset, messages.count, kMessageRecordSize, size);
  readBatch(batch.offset, batch.count != 0);
  readGroups(clamped(groups.offset, groups.count, kGroupRecordSize, size));
}

void VelFile::readBatch(std::uint64_t offset, bool present) {
  // A batch block cut by the end of the file counts as absent.
  if (!present || !inside(offset, kBatchBlockSize, source_->size())) return;
  const auto block = source_->readExact(offset, kBatchBlockSize);
  batch_ = decodeBatch(ByteView(block, Endian::Big));
}

// Always leaves layout_->groups entries, with defaults where the file has no record, and ignores
// records beyond that number. The section comes in clamped, so the kept × 54 bytes read here lie
// inside the file.
void VelFile::readGroups(VelSection section) {
  groups_.assign(static_cast<std::size_t>(layout_->groups), VelGroup{});
  const std::uint32_t kept = std::min<std::uint32_t>(section.count, static_cast<std::uint32_t>(layout_->groups));
  if (kept == 0) return;
  const auto records = source_->readExact(section.offset, kGroupRecordSize * kept);
  const ByteView view(records, Endian::Big);
  for (std::uint32_t g = 0; g < kept; ++g) {
    groups_[g] = decodeGroupRecord(view.sub(kGroupRecordSize * g, kGroupRecordSize));
  }
}

// The alarm intervals by channel and level, their record numbers made
// relative to the oldest kept record. Records of channels outside the map
// and levels outside 0 to 3 are not listed.
bool VelFile::readAlarms() {
  // shift + n turns an absolute record number into an index from the oldest kept record: with 1000
  // kept of 5000 written, shift is -4000 and record 4500 maps to 500.
  const std::int64_t shift = static_cast<std::int64_t>(header_.recordsKept) - header_.totalWritten;
  const std::uint64_t perChunk = kChunkBytes / kAlarmRecordSize;
  // A failed read of any piece fails the whole open.
  for (std::uint64_t done = 0; done < alarmSection_.count;) {
    const std::uint64_t n = std::min<std::uint64_t>(perChunk, alarmSection_.count - done);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n * kAlarmRecordSize));
    if (!source_->read(alarmSection_.offset + done * kAlarmRecordSize, bytes)) return false;
    const ByteView view(bytes, Endian::Big);
    for (std::uint64_t i = 0; i < n; ++i) {
      const VelAlarmRecord a = decodeAlarm(view.sub(kAlarmRecordSize * i, kAlarmRecordSize), *layout_);
      const std::int32_t channel = map_.index(a.channel);
      if (channel == ChannelMap::kUnmapped || a.level < 0 || a.level >= kAlarmLevels) continue;
      // An on record of 0 opens the interval at index 0; an off record of 0 leaves it open up to
      // recordsKept.
      const std::int64_t on = a.onRecord == 0 ? 0 : shift + a.onRecord;
      const std::int64_t off = a.offRecord == 0 ? header_.recordsKept : shift + a.offRecord;
      alarms_.add(channel, a.level, a.type, on, off);
    }
    done += n;
  }
  // The table is sealed only after every record has been added.
  alarms_.seal();
  return true;
}

const VelChannel* VelFile::channel(std::int32_t index) const {
  if (index < 0 || index >= channelCount()) return nullptr;
  return &channels_[static_cast<std::size_t>(index)];
}

// Subtracts the records no longer kept, and one more. With 5000 written and 1000 kept, record 4001
// gives 0 and 5000 gives 999. Numbers before the kept range give negative indices, and the result
// is not range-checked.
std::int32_t VelFile::recordIndex(std::uint32_t number) const {
  const std::int64_t index = static_cast<std::int64_t>(number) -
                             (static_cast<std::int64_t>(header_.totalWritten) - header_.recordsKept) - 1;
  return static_cast<std::int32_t>(index);
}

// Reads the single 28-byte record at offset + 28 × index, with the index checked against the
// clamped count.
std::optional<VelAlarmRecord> VelFile::alarm(std::int32_t index) const {
  if (index < 0 || static_cast<std::uint32_t>(index) >= alarmSection_.count) return std::nullopt;
  std::uint8_t bytes[kAlarmRecordSize];
  if (!source_->read(alarmSection_.offset + kAlarmRecordSize * static_cast<std::uint64_t>(index), bytes)) {
    return std::nullopt;
  }
  return decodeAlarm(ByteView(bytes, Endian::Big), *layout_);
}

std::optional<VelMessage> VelFile::message(std::int32_t index) const {
  if (index < 0 || static_cast<std::uint32_t>(index) >= messageSection_.count) return std::nullopt;
  std::uint8_t bytes[kMessageRecordSize];
  if (!source_->read(messageSection_.offset + kMessageRecordSize * static_cast<std::uint64_t>(index), bytes)) {
    return std::nullopt;
  }
  return decodeMessage(ByteView(bytes, Endian::Big));
}

// Value v ends at valueOffset + (v + 1) × width, worked in 64 bits: offset 10, width 2 and value 1
// end at 14, which must not pass recordSize.
bool VelFile::valueInRecord(const VelChannel& c, int value) const {
  return static_cast<std::int64_t>(c.valueOffset) + static_cast<std::int64_t>(value + 1) * c.valueWidth() <=
         header_.recordSize;
}

RingGeometry VelFile::ring() const {
  return {header_.dataOffset, static_cast<std::uint64_t>(header_.recordSize), header_.recordsKept,
          header_.oldestSlot};
}

// The first call tries once to build a cache of every value column of every channel, stored under
// channel × valuesPerRecord + value. A refusal is remembered, so later calls skip straight to the
// direct read at valueOffset + value × width from the ring.
ColumnRead VelFile::column(std::int32_t channel, int value, std::int64_t start, std::int64_t count,
                           void* values) const {
  const VelChannel& c = channels_[static_cast<std::size_t>(channel)];
  const auto perRecord = valuesPerRecord();
  if (cacheState_ == CacheState::NotTried) {
    std::vector<ColumnCache::Column> columns;
    for (const VelChannel& each : channels_) {
      for (std::uint32_t v = 0; v < perRecord; ++v) {
        // Example: a display channel at offset 10 with width 2 adds columns at 10 and 12.
        columns.push_back(
            {static_cast<std::uint64_t>(each.valueOffset) + v * each.valueWidth(), each.valueWidth()});
      }
    }
    cacheState_ = cache_.build(*source_, ring(), columns) ? CacheState::Built : CacheState::Refused;
  }
  if (cacheState_ == CacheState::Built && static_cast<std::uint32_t>(value) < perRecord) {
    return cache_.read(static_cast<std::size_t>(channel) * perRecord + static_cast<std::size_t>(value),
                       static_cast<std::uint64_t>(start), static_cast<std::uint64_t>(count), values);
  }
  const std::uint64_t offset =
      static_cast<std::uint64_t>(c.valueOffset) + static_cast<std::uint64_t>(value) * c.valueWidth();
  return readColumn(*source_, ring(), static_cast<std::uint64_t>(start), static_cast<std::uint64_t>(count), offset,
                    c.valueWidth(), values);
}

}  // namespace qm::readers::vel
