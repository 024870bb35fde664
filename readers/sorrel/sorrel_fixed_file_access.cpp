/*
 * Serves the reader interface for fixed-layout files by translating tables that a
 * CSorrelFixedFileParser has already loaded into the interface's output pointers. OpenReadFile or
 * openSource creates that parser once, and operations that need file data check parser_ before
 * touching anything. Index arguments are tested with inRange against the parser's table counts
 * before any record is read. Times are decoded with the file's time form, and sample numbers are
 * rebased to positions by subtracting the parser's first sample. GetData keeps its buffers and a
 * window of raw records in members between calls, so repeated reads reuse them.
 */
#include "readers/sorrel/sorrel_fixed_file_access.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "readers/sorrel/sorrel_outputs.h"
#include "readers/sorrel/sorrel_record_outputs.h"

namespace qm::readers::sorrel {
namespace {

// Masks off the top byte of the class, file-kind and colour words, leaving only the low 24 bits.
constexpr std::uint32_t kLow24 = 0xFFFFFF;
// Written to a group slot's channel output when the slot holds no channel.
constexpr std::int32_t kNoChannel = -1;

// The sign check runs before the cast, so that index -1 is rejected outright instead of being
// wrapped to a large unsigned value. With count 0, every index fails.
bool inRange(std::int32_t index, std::uint32_t count) {
  return index >= 0 && static_cast<std::uint32_t>(index) < count;
}

// These are the only file kinds that GetData accepts. An event file has one value per record, so
// its valueIndex is forced to 0.
constexpr std::uint32_t kFileKindEvent = 1, kFileKindDisplay = 2;

}  // namespace

// Once a file is open, further calls return OK and ignore path without reopening anything.
std::int32_t CSorrelFixedFileAccess::OpenReadFile(const char* path) {
  if (parser_) return SORREL_STATUS_OK;
  if (!path) return SORREL_STATUS_CANNOT_OPEN;
  auto source = FileSource::open(path);
  if (!source) return SORREL_STATUS_CANNOT_OPEN;
  return openSource(std::move(source));
}

// The new parser is kept only if it opens successfully. A failed open therefore leaves the object
// with no file, and a later call can try again.
std::int32_t CSorrelFixedFileAccess::openSource(std::unique_ptr<ByteSource> source) {
  if (parser_) return SORREL_STATUS_OK;
  auto parser = std::make_unique<CSorrelFixedFileParser>();
  const std::int32_t status = parser->open(std::move(source));
  if (status == SORREL_STATUS_OK) parser_ = std::move(parser);
  return status;
}

// Decodes a time pair stored at offset in a record, using the file's time form.
TimePair CSorrelFixedFileAccess::stored(const ByteView& v, std::size_t offset) const {
  return storedAt(v, offset, parser_->order().timeForm);
}

// Takes a position counted from the first sample, not an absolute sample number. It needs the
// sample info, the time form and the data count.
TimePair CSorrelFixedFileAccess::positionTime(std::int64_t position) const {
  return sorrel::positionTime(parser_->sampleInfo().view(), parser_->order().timeForm, parser_->dataCount(), position);
}

// Takes an absolute sample number, such as a trigger or message sample, unlike positionTime.
TimePair CSorrelFixedFileAccess::sampleTime(std::int64_t sampleNumber) const {
  return sampleNumberTime(parser_->sampleInfo().view(), parser_->order().timeForm, sampleNumber);
}

// The device code ORs together three parts: class 1 gives 0x10000, class 2 gives 0x40000, file
// kind 1 or 2 goes into the low bits, and the model bits are added last. For example, class 2 with
// kind 1 gives 0x40001 before the model bits. The start time is the time of position 0, while the
// end time is read from the stored last time.
std::int32_t CSorrelFixedFileAccess::GetCnctInfo(const CnctInfo& out) {
  if (!parser_) return SORREL_STATUS_NO_FILE;
  const ByteView c = parser_->common().view();
  const ByteView s = parser_->sampleInfo().view();
  std::uint32_t device = 0;
  const std::uint32_t cls = c.u32(common::kClass) & kLow24;
  if (cls == 1) device |= 0x01u << 16;
  if (cls == 2) device |= 0x04u << 16;
  const std::uint32_t kind = c.u32(common::kFileKind) & kLow24;
  if (kind == kFileKindEvent || kind == kFileKindDisplay) device |= kind;
  device |= modelDeviceBits(c.u32(common::kModel));
  const TimePair start = positionTime(0), end = stored(s, sample::kLastTime);

  putField(out.serial, fieldOf(c, common::kSerial, common::kSerialWidth), SORREL_SERIAL_SIZE);
  putWords(out.firstSample, s.u64(sample::kFirstSample));
  putWords(out.lastSample, s.u64(sample::kLastSample));
  put(out.startSeconds, start.seconds);
  put(out.startMs, start.ms);
  put(out.endSeconds, end.seconds);
  put(out.endMs, end.ms);
  put(out.deviceCode, device);
  put(out.word60, c.i32(common::kWord60));
  put(out.startCondition, c.i16(common::kStartCondition));
  put(out.dividingCondition, c.i16(common::kDividingCondition));
  // This output is written by index rather than through put, so it needs its own null check, and
  // the caller must supply four slots.
  if (out.words24) {
    for (std::size_t w = 0; w < 4; ++w) out.words24[w] = c.i32(common::kTime24 + 4 * w);
  }
  put(out.word40, c.i32(common::kWord40));
  return SORREL_STATUS_OK;
}

// fourth is a constant 1. field68 and field70 reuse the start and dividing conditions that
// GetCnctInfo reports. crcFlag reflects the parser's CRC check made at open.
std::int32_t CSorrelFixedFileAccess::GetCommonInfo(const CommonInfo& out) {
  if (!parser_) return SORREL_STATUS_NO_FILE;
  const ByteView c = parser_->common().view();
  putTerminated(out.model, modelText(c.u32(common::kModel)), SORREL_MODEL_SIZE);
  put(out.word40, c.i32(common::kWord40));
  put(out.field54, c.i16(common::kField54));
  put(out.word56, c.i32(common::kWord56));
  put(out.fourth, 1);
  put(out.field66, c.i16(common::kField66));
  put(out.field68, c.i16(common::kStartCondition));
  put(out.field70, c.i16(common::kDividingCondition));
  putField(out.fileMessage, fieldOf(c, common::kFileMessage, common::kFileMessageWidth), SORREL_FILE_MESSAGE_SIZE);
  put(out.field188, c.i16(common::kField188));
  put(out.crcFlag, parser_->crcMismatch() ? 1 : 0);
  return SORREL_STATUS_OK;
}

// total is the size of the channel table, while the other three counts come from the parser's
// channel counts.
std::int32_t CSorrelFixedFileAccess::GetChannelNumInfo(std::int32_t* total, std::int32_t* measured,
                                                       std::int32_t* math, std::int32_t* external) {
  if (!parser_) return SORREL_STATUS_NO_FILE;
  const ChannelCounts& n = parser_->channelCounts();
  put(total, parser_->channels().count);
  put(measured, n.measured);
  put(math, n.math);
  put(external, n.external);
  return SORREL_STATUS_OK;
}

// word16 is taken from the group section's slots-used word, not from the group records themselves.
std::int32_t CSorrelFixedFileAccess::GetGroupNumInfo(std::int32_t* groups, std::int32_t* word16) {
  if (!parser_) return SORREL_STATUS_NO_FILE;
  put(groups, parser_->groups().count);
  put(word16, parser_->groups().section.view().u32(group::kSlotsUsedAt));
  return SORREL_STATUS_OK;
}

std::int32_t CSorrelFixedFileAccess::GetBatchInfo(std::int32_t* startKind, std::int32_t* stopKind,
                                                  char* startUser, char* stopUser, std::int32_t* present,
                                                  std::int32_t* one) {
  if (!parser_) return SORREL_STATUS_NO_FILE;
  putBatchInfo(parser_->batch().view(), startKind, stopKind, startUser, stopUser, present, one);
  return SORREL_STATUS_OK;
}

std::int32_t CSorrelFixedFileAccess::GetBatchNames(char* name, std::int32_t* number, std::int32_t* field66) {
  if (!parser_) return SORREL_STATUS_NO_FILE;
  putBatchNames(parser_->batch().view(), name, number, field66);
  return SORREL_STATUS_OK;
}

// Returns a count, not a status: 1 with no file open. Otherwise it uses the file's own description
// row count, or kBatchDescriptions when that count is zero.
std::int32_t CSorrelFixedFileAccess::GetBatchDescriptionNum() {
  if (!parser_) return 1;
  const std::uint32_t rows = parser_->extensions().descriptionRows;
  return rows != 0 ? static_cast<std::int32_t>(rows) : static_cast<std::int32_t>(kBatchDescriptions);
}

// Lays the title and text out back to back, so record must hold the size of both fields. A null
// record still reports the status, and a failed lookup leaves record untouched.
std::int32_t CSorrelFixedFileAccess::GetBatchDescriptionData(std::int32_t index, std::uint8_t* record) {
  char title[batch::kTitleWidth], text[batch::kDescriptionTextWidth];
  const std::int32_t status = GetBatchDescription(index, title, text);
  if (status != SORREL_STATUS_OK || !record) return status;
  std::memcpy(record, title, sizeof title);
  std::memcpy(record + sizeof title, text, sizeof text);
  return status;
}

// A failure in putDescription is reported as SORREL_STATUS_NO_FILE, even when a file is open.
std::int32_t CSorrelFixedFileAccess::GetBatchDescription(std::int32_t index, char* title, char* text) {
  if (!parser_) return SORREL_STATUS_NO_FILE;
  return putDescription(parser_->extensions(), parser_->batch().view(), index, title, text) ? SORREL_STATUS_OK
                                                                                            : SORREL_STATUS_NO_FILE;
}

// Returns the fixed kBatchComments count whatever the file holds, or 1 with no file open.
std::int32_t CSorrelFixedFileAccess::GetBatchCommentNum() {
  return parser_ ? static_cast<std::int32_t>(kBatchComments) : 1;
}

// An out-of-range index reports SORREL_STATUS_NO_FILE here, not SORREL_STATUS_NOT_FOUND. A null
// record still returns OK.
std::int32_t CSorrelFixedFileAccess::GetBatchCommentData(std::int32_t index, std::uint8_t* record) {
  if (!parser_) return SORREL_STATUS_NO_FILE;
  if (!inRange(index, kBatchComments)) return SORREL_STATUS_NO_FILE;
  if (record) copyComment(parser_->batch().view(), static_cast<std::size_t>(index), parser_->order().timeForm, record);
  return SORREL_STATUS_OK;
}

// Goes through the record form, so the time decoding in copyComment applies before putComment
// splits the record into its outputs.
std::int32_t CSorrelFixedFileAccess::GetBatchComment(std::int32_t index, std::int32_t* seconds, std::int32_t* ms,
                                                     char* user, char* text) {
  std::uint8_t record[kCommentRecordSize];
  const std::int32_t status = GetBatchCommentData(index, record);
  if (status != SORREL_STATUS_OK) return status;
  putComment(record, seconds, ms, user, text);
  return SORREL_STATUS_OK;
}

// triggerPosition is the trigger sample minus the first sample, cut to 32 bits. For example,
// trigger 1000250 with first sample 1000000 gives 250. alarmCount counts the alarm records the
// parser kept, not the raw alarm table.
std::int32_t CSorrelFixedFileAccess::GetSampleDataInfo(const SampleDataInfo& out) {
  if (!parser_) return SORREL_STATUS_NO_FILE;
  const ByteView s = parser_->sampleInfo().view();
  const std::int64_t trigger = s.i64(sample::kTriggerSample);
  const TimePair t = sampleTime(trigger);
  putWords(out.firstSample, s.u64(sample::kFirstSample));
  putWords(out.lastSample, s.u64(sample::kLastSample));
  put(out.triggerPosition, static_cast<std::uint32_t>(static_cast<std::uint64_t>(trigger) -
                                                      static_cast<std::uint64_t>(parser_->firstSample())));
  put(out.triggerSeconds, t.seconds);
  put(out.triggerMs, t.ms);
  put(out.intervalMs, intervalMs(s.i16(sample::kIntervalUnit), s.i16(sample::kIntervalValue)));
  put(out.dataCount, parser_->dataCount());
  put(out.alarmStateCount, s.i16(sample::kStateCount));
  put(out.alarmCount, parser_->alarmRecords().size());
  put(out.four, 4);
  return SORREL_STATUS_OK;
}

std::int32_t CSorrelFixedFileAccess::GetMessageNum(std::int32_t* count) {
  if (!parser_) return SORREL_STATUS_NO_FILE;
  put(count, parser_->messages().count);
  return SORREL_STATUS_OK;
}

// record receives the raw 104-byte message with three patches: its stored time decoded into
// seconds and milliseconds, its sample number replaced by a position, and its group mask set to
// all ones when the mask covers every group in the parser's mask. seconds and ms separately
// receive the time of the message's sample.
std::int32_t CSorrelFixedFileAccess::GetMessageData(std::int32_t index, std::uint8_t* record, std::int32_t* seconds,
                                                    std::int32_t* ms) {
  if (!parser_) return SORREL_STATUS_NO_FILE;
  if (!inRange(index, parser_->messages().count)) return SORREL_STATUS_NOT_FOUND;
  const ByteView m = parser_->messages().record(static_cast<std::uint32_t>(index));
  const std::int64_t sampleNumber = m.i64(message::kSample);
  const TimePair t = sampleTime(sampleNumber);
  if (record) {
    std::memcpy(record, m.data(), kMessageRecordSize);
    const TimePair own = stored(m, message::kTime);
    std::memcpy(record + message::kTime, &own.seconds, 4);
    std::memcpy(record + message::kTime + 4, &own.ms, 4);
    const std::uint64_t position = static_cast<std::uint64_t>(sampleNumber) -
                                   static_cast<std::uint64_t>(parser_->firstSample());
    std::memcpy(record + message::kSample, &position, 8);
    const std::uint64_t mask = m.u64(message::kGroupMask);
    // For example, with a parser mask of 0x7, a message mask of 0xF becomes all ones, while 0x5 is
    // left as stored.
    if ((mask & parser_->groupMask()) == parser_->groupMask()) {
      std::memset(record + message::kGroupMask, 0xFF, 8);
    }
  }
  put(seconds, t.seconds);
  put(ms, t.ms);
  return SORREL_STATUS_OK;
}

// Builds the full record first, so the time and position patches made by GetMessageData are what
// putMessage reads back from r.
std::int32_t CSorrelFixedFileAccess::GetMessage(std::int32_t index, const MessageInfo& out) {
  std::uint8_t record[kMessageRecordSize];
  std::int32_t seconds = 0, ms = 0;
  const std::int32_t status = GetMessageData(index, record, &seconds, &ms);
  if (status != SORREL_STATUS_OK) return status;
  const ByteView r(record);
  // This layout hands out the sample's time first, the stored time second.
  putMessage(r, {seconds, ms}, {r.i32(message::kTime), r.i32(message::kTime + 4)}, out);
  return SORREL_STATUS_OK;
}

std::int32_t CSorrelFixedFileAccess::GetGroupInfo(std::int32_t index, char* name, std::int32_t* channelCount,
                                                  std::int32_t* groupNumber, std::int32_t* valid) {
  if (!parser_) return SORREL_STATUS_NO_FILE;
  // Range errors here report SORREL_STATUS_NOT_FOUND, unlike the batch comment lookups.
  if (!inRange(index, parser_->groups().count)) return SORREL_STATUS_NOT_FOUND;
  putGroupInfo(parser_->groups().record(static_cast<std::uint32_t>(index)), name, channelCount, groupNumber, valid);
  return SORREL_STATUS_OK;
}

// Reads the 16-bit channel number of the slot at kSlots plus twice the slot, so slot 3 is read at
// kSlots + 6. That number is then mapped to a channel index. marks sets how many marks
// putGroupChannel fills, and more carries the extra outputs when there are any.
std::int32_t CSorrelFixedFileAccess::groupSlot(std::int32_t groupIndex, std::int32_t slot, const GroupChInfo& out,
                                               std::size_t marks, const GroupChannelInfo* more) {
  if (!parser_) return SORREL_STATUS_NO_FILE;
  if (!inRange(groupIndex, parser_->groups().count) || !inRange(slot, kGroupSlots)) return SORREL_STATUS_NOT_FOUND;
  const ByteView g = parser_->groups().record(static_cast<std::uint32_t>(groupIndex));
  const std::int32_t index = parser_->channelIndex(g.i16(group::kSlots + 2 * static_cast<std::size_t>(slot)));
  // A number with no matching channel marks an empty slot. Only the channel output is written, and
  // the call still succeeds.
  if (index < 0) {
    put(out.channel, kNoChannel);
    return SORREL_STATUS_OK;
  }
  putGroupChannel(g, parser_->channels().record(static_cast<std::uint32_t>(index)), index, marks, out, more);
  return SORREL_STATUS_OK;
}

std::int32_t CSorrelFixedFileAccess::GetGroupChannelInfo(std::int32_t group, std::int32_t slot,
                                                         const GroupChannelInfo& out) {
  return groupSlot(group, slot, out.base, kGroupMarks, &out);
}

std::int32_t CSorrelFixedFileAccess::GetGroupChInfo(std::int32_t group, std::int32_t slot, const GroupChInfo& out) {
  // The short form fills only two marks and has no extra outputs.
  return groupSlot(group, slot, out, 2, nullptr);
}

std::int32_t CSorrelFixedFileAccess::GetChannelInfo(std::int32_t index, const ChannelInfo& out) {
  if (!parser_) return SORREL_STATUS_NO_FILE;
  if (!inRange(index, parser_->channels().count)) return SORREL_STATUS_NOT_FOUND;
  putChannelInfo(parser_->channels().record(static_cast<std::uint32_t>(index)), out);
  return SORREL_STATUS_OK;
}

std::int32_t CSorrelFixedFileAccess::GetData(std::int32_t channelIndex, std::int32_t first, std::int32_t valueIndex,
                                             std::int32_t count, void* buffer, std::int32_t* seconds,
                                             std::int32_t* ms, std::int32_t perSampleTimes) {
  if (!parser_) return SORREL_STATUS_NO_FILE;
  if (!inRange(channelIndex, parser_->channels().count)) return SORREL_STATUS_NOT_FOUND;
  const std::uint32_t kind = parser_->common().view().u32(common::kFileKind) & kLow24;
  if (kind == kFileKindEvent) valueIndex = 0;
  if ((kind != kFileKindEvent && kind != kFileKindDisplay) || (valueIndex != 0 && valueIndex != 1)) {
    return SORREL_STATUS_NOT_FOUND;
  }
  // The sum is taken in 64 bits so that a large first plus count cannot overflow before it is
  // compared with dataCount.
  if (first < 0 || count < 0 || std::int64_t{first} + count > parser_->dataCount()) return SORREL_STATUS_NOT_FOUND;
  const ByteView ch = parser_->channels().record(static_cast<std::uint32_t>(channelIndex));
  // A channel of another width stores nothing; its sample times still go out.
  const std::uint32_t width = channel::valueWidth(ch.u32(channel::kFlags));
  // The value's byte offset within the record is the channel's value offset plus valueIndex
  // widths. For example, offset 12 with width 4 and valueIndex 1 gives 16, and the check that
  // follows requires bytes 16 to 19 to lie inside the record.
  const std::int64_t at = std::int64_t{ch.i16(channel::kValueOffset)} + std::int64_t{valueIndex} * width;
  const std::uint32_t recordSize = parser_->dataTable().recordSize;
  if (width != 0 && (at < 0 || at + width > recordSize)) return SORREL_STATUS_NOT_FOUND;
  // With zero samples nothing is written, including the times.
  if (count == 0) return SORREL_STATUS_OK;

  // Read in chunks so a long run needs no buffer of its own size.
  constexpr std::int32_t kChunkRecords = 4096;
  const Endian order = parser_->order().bigEndian ? Endian::Big : Endian::Little;
  values_.resize(static_cast<std::size_t>(count) * width);
  times_.resize(perSampleTimes ? static_cast<std::size_t>(count) : 0);
  // Without values or times to take from them, no record is read.
  const std::int32_t toRead = width != 0 || perSampleTimes ? count : 0;
  for (std::int32_t done = 0; done < toRead;) {
    const std::int32_t n = std::min(kChunkRecords, count - done);
    const std::int32_t from = first + done;
    // A new read happens only when the requested run is not wholly inside the records already
    // held. Repeated or overlapping requests reuse chunk_.
    if (from < chunkFirst_ || std::int64_t{from} + n > std::int64_t{chunkFirst_} + chunkRecords_) {
      // Cleared before reading so that a failed read cannot leave chunk_ claiming records it no
      // longer holds.
      chunkRecords_ = 0;
      if (!parser_->readRecords(from, n, chunk_)) return SORREL_STATUS_READ_ERROR;
      chunkFirst_ = from;
      chunkRecords_ = n;
    }
    const std::uint8_t* records =
        chunk_.data() + std::size_t{recordSize} * static_cast<std::size_t>(from - chunkFirst_);
    for (std::int32_t i = 0; i < n; ++i) {
      const std::uint8_t* record = records + std::size_t{recordSize} * static_cast<std::size_t>(i);
      const std::size_t valueAt = std::size_t{width} * static_cast<std::size_t>(done + i);
      // Values are converted from the file's byte order to host order. A width other than 2 or 4
      // copies nothing.
      if (width == 2) {
        const std::uint16_t v = loadUnsigned<std::uint16_t>(record + at, order);
        std::memcpy(values_.data() + valueAt, &v, 2);
      } else if (width == 4) {
        const std::uint32_t v = loadUnsigned<std::uint32_t>(record + at, order);
        std::memcpy(values_.data() + valueAt, &v, 4);
      }
      if (perSampleTimes) {
        // The time stamp sits at the start of each record. It is converted first when the file's
        // order calls for it, and then decoded with the time form.
        std::uint8_t stamp[kTimeSize];
        std::memcpy(stamp, record, kTimeSize);
        if (parser_->order().convertsTimes()) bigToHostSecondsForm(stamp);
        times_[static_cast<std::size_t>(done + i)] = storedTime(stamp, parser_->order().timeForm);
      }
    }
    done += n;
  }
  // buffer must hold count times width bytes. Nothing is copied when width is zero.
  if (buffer && !values_.empty()) std::memcpy(buffer, values_.data(), values_.size());
  if (perSampleTimes) {
    // With per-sample times, seconds and ms must each hold count entries.
    for (std::size_t i = 0; i < times_.size(); ++i) {
      if (seconds) seconds[i] = times_[i].seconds;
      if (ms) ms[i] = times_[i].ms;
    }
  } else {
    const TimePair t = positionTime(first);
    put(seconds, t.seconds);
    put(ms, t.ms);
  }
  return SORREL_STATUS_OK;
}

// Each output byte is a bit set of alarm levels for one sample. The run begins from the channel's
// initial state in the sample info.
std::int32_t CSorrelFixedFileAccess::GetAlarmData(std::int32_t channelIndex, std::int32_t first, std::int32_t count,
                                                  std::uint8_t* bits) {
  if (!parser_) return SORREL_STATUS_NO_FILE;
  if (!inRange(channelIndex, parser_->channels().count)) return SORREL_STATUS_NOT_FOUND;
  if (first < 0 || count < 0 || std::int64_t{first} + count > parser_->dataCount()) return SORREL_STATUS_NOT_FOUND;
  // A null bits pointer is accepted and treated as a request with nothing to write.
  if (count == 0 || !bits) return SORREL_STATUS_OK;
  const ByteView s = parser_->sampleInfo().view();
  std::uint8_t initial = 0;
  // A channel without an alarm-state entry starts with every level clear.
  if (channelIndex < s.u16(sample::kStateCount)) {
    const std::size_t at = sample::kStates + 8 * static_cast<std::size_t>(channelIndex);
    for (std::size_t k = 0; k < kAlarmLevels; ++k) {
      if (s.u16(at + 2 * k) != 0) initial |= static_cast<std::uint8_t>(1u << k);
    }
  }
  // With no alarm events in the file, every requested sample keeps the initial state.
  if (!parser_->hasAlarmEvents()) {
    std::memset(bits, initial, static_cast<std::size_t>(count));
    return SORREL_STATUS_OK;
  }
  parser_->alarmEvents().bits(static_cast<std::size_t>(channelIndex), initial, first, count, bits);
  return SORREL_STATUS_OK;
}

// The index counts only the alarm records the parser kept. Each kept record points into the alarm
// table and carries its own channel index and sample number.
std::int32_t CSorrelFixedFileAccess::GetAlarmEventData(std::int32_t index, std::uint8_t* record) {
  if (!parser_) return SORREL_STATUS_NO_FILE;
  const auto& kept = parser_->alarmRecords();
  if (!inRange(index, static_cast<std::uint32_t>(kept.size()))) return SORREL_STATUS_NOT_FOUND;
  const KeptAlarm& k = kept[static_cast<std::size_t>(index)];
  const ByteView r = parser_->alarms().record(k.record);
  if (!record) return SORREL_STATUS_OK;
  // The copy is patched in three places: the channel field becomes the kept channel index, the
  // stored time is decoded, and the sample number is rebased to a position.
  std::memcpy(record, r.data(), kAlarmRecordSize);
  const auto channelIndex = static_cast<std::int16_t>(k.channel);
  std::memcpy(record + alarm::kChannel, &channelIndex, 2);
  const TimePair t = stored(r, alarm::kTime);
  std::memcpy(record + alarm::kTime, &t.seconds, 4);
  std::memcpy(record + alarm::kTime + 4, &t.ms, 4);
  const std::uint64_t position = static_cast<std::uint64_t>(k.sampleNumber) -
                                 static_cast<std::uint64_t>(parser_->firstSample());
  std::memcpy(record + alarm::kSample, &position, 8);
  return SORREL_STATUS_OK;
}

std::int32_t CSorrelFixedFileAccess::GetTagNoExFlag() {
  if (!parser_) return 1;
  return parser_->extensions().tagNumberListRead ? 0 : 3;
}

std::int32_t CSorrelFixedFileAccess::GetTagExFlag() {
  if (!parser_) return 1;
  return parser_->extensions().tagListRead ? 0 : 3;
}

// channelKindOf splits the channel's number into a kind and a number within that kind. The first
// list entry that matches both supplies the text, and a channel with no match reports
// SORREL_STATUS_NOT_FOUND.
std::int32_t CSorrelFixedFileAccess::tagText(std::int32_t channelIndex, bool numbers, char* text) const {
  if (!parser_) return SORREL_STATUS_NO_FILE;
  if (!inRange(channelIndex, parser_->channels().count)) return SORREL_STATUS_NOT_FOUND;
  const auto& list = numbers ? parser_->extensions().tagNumbers : parser_->extensions().tags;
  std::int32_t within = 0;
  const std::int32_t kind =
      channelKindOf(parser_->channels().record(static_cast<std::uint32_t>(channelIndex)).i16(channel::kNumber), &within);
  if (kind < 0) return SORREL_STATUS_NOT_FOUND;
  for (const TagEntry& e : list) {
    if (e.kind == kind && e.number == static_cast<std::uint32_t>(within)) {
      putField(text, e.text, SORREL_TAG_LIST_TEXT_SIZE);
      return SORREL_STATUS_OK;
    }
  }
  return SORREL_STATUS_NOT_FOUND;
}

std::int32_t CSorrelFixedFileAccess::GetTagNo(std::int32_t channel, char* text) { return tagText(channel, true, text); }
std::int32_t CSorrelFixedFileAccess::GetTag(std::int32_t channel, char* text) { return tagText(channel, false, text); }

// Only the first host name the parser found is reported.
std::int32_t CSorrelFixedFileAccess::GetHostName(char* name) {
  if (!parser_) return SORREL_STATUS_NO_FILE;
  const auto& hosts = parser_->extensions().hostNames;
  if (hosts.empty()) return SORREL_STATUS_NOT_FOUND;
  putField(name, hosts.front(), SORREL_HOST_NAME_SIZE);
  return SORREL_STATUS_OK;
}

// A stored colour of zero counts as no colour for that level. Otherwise the top byte is masked off
// before the colour is written.
std::int32_t CSorrelFixedFileAccess::GetAlarmLevelColor(std::int32_t level, std::int32_t* colour) {
  if (!parser_) return SORREL_STATUS_NO_FILE;
  if (!inRange(level, kAlarmLevels)) return SORREL_STATUS_NOT_FOUND;
  const std::uint32_t c = parser_->extensions().levelColours[static_cast<std::size_t>(level)];
  if (c == 0) return SORREL_STATUS_NOT_FOUND;
  put(colour, c & kLow24);
  return SORREL_STATUS_OK;
}

// A null pointer is reported as SORREL_STATUS_NO_FILE even when a file is open. With no file open,
// zero is written and the call returns OK.
std::int32_t CSorrelFixedFileAccess::GetSampleNumberInfo(std::int32_t* sampleNumber) {
  if (!sampleNumber) return SORREL_STATUS_NO_FILE;
  putWords(sampleNumber, parser_ ? parser_->sampleInfo().view().u64(sample::kThirdSample) : 0);
  return SORREL_STATUS_OK;
}

}  // namespace qm::readers::sorrel
