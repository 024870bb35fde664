#include "readers/sorrel/sorrel_fixed_file_access.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "readers/sorrel/sorrel_outputs.h"

namespace qm::readers::sorrel {
namespace {

constexpr std::uint32_t kLow24 = 0xFFFFFF;
constexpr std::int32_t kNoChannel = -1;
constexpr std::int16_t kEmptySlot = -1;

std::string_view fieldOf(const ByteView& v, std::size_t offset, std::size_t width) {
  const auto b = v.bytes(offset, width);
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

// Model word (common record at 48): its text and its code in the device code.
struct Model {
  std::uint16_t low16;
  const char* text;
  std::uint32_t deviceBits;
};
constexpr Model kModels[] = {{0x21, "Vel1000", 0xA}, {0x22, "Vel2000", 0xB}, {0x31, "Nimb1000", 0xC},
                             {0x32, "Nimb2000", 0xD}, {0x41, "Vel364", 0xE}};
constexpr std::uint32_t kKnownModelBits = (1u << 16) | (1u << 21);

const Model* modelOf(std::uint32_t word) {
  for (const Model& m : kModels) {
    if (m.low16 == (word & 0xFFFF)) return &m;
  }
  return nullptr;
}

bool inRange(std::int32_t index, std::uint32_t count) {
  return index >= 0 && static_cast<std::uint32_t>(index) < count;
}

constexpr std::uint32_t kFileKindEvent = 1, kFileKindDisplay = 2;

// Channel kind by number: 0 measured, 1 math, 2 external; 0 for any other.
std::int32_t valueTypeOf(std::uint32_t flags) {
  if ((flags & 0x104) == 0x104) return 3;
  if ((flags & 0x108) == 0x108) return 4;
  if (flags & 0x2) return 0;
  if (flags & 0x4) return 1;
  return 0;
}

double scaled(std::int32_t value, std::int16_t decimals) { return value * std::pow(10.0, -decimals); }

struct MarkValue {
  std::int32_t shown = 0;
  double value = 0.0;
};

MarkValue scaleMark(const ByteView& ch, const ByteView& mark) {
  const std::int16_t flag = mark.i16(0), raw = mark.i16(2);
  const std::int32_t low = ch.i16(channel::kRawLow), high = ch.i16(channel::kRawHigh);
  // An empty raw span has no scale to place a mark on.
  if (flag == 0 || raw < low || raw > high || low == high) return {};
  const double sLow = ch.i32(channel::kScaleLow), sHigh = ch.i32(channel::kScaleHigh);
  const double span = static_cast<double>(high) - low;
  if (ch.u32(channel::kFlags) & channel::kLogScale) {
    return {1, std::pow(10.0, (sLow * (high - raw) + sHigh * (raw - low)) / span)};
  }
  return {1, std::pow(10.0, -ch.i16(channel::kDecimals)) * ((raw - low) * (sHigh - sLow) / span + sLow)};
}

}  // namespace

std::int32_t CSorrelFixedFileAccess::OpenReadFile(const char* path) {
  if (parser_) return SORREL_STATUS_OK;
  if (!path) return SORREL_STATUS_CANNOT_OPEN;
  auto source = FileSource::open(path);
  if (!source) return SORREL_STATUS_CANNOT_OPEN;
  return openSource(std::move(source));
}

std::int32_t CSorrelFixedFileAccess::openSource(std::unique_ptr<ByteSource> source) {
  if (parser_) return SORREL_STATUS_OK;
  auto parser = std::make_unique<CSorrelFixedFileParser>();
  const std::int32_t status = parser->open(std::move(source));
  if (status == SORREL_STATUS_OK) parser_ = std::move(parser);
  return status;
}

TimePair CSorrelFixedFileAccess::stored(const ByteView& v, std::size_t offset) const {
  return storedTime(v.bytes(offset, kTimeSize).data(), parser_->order().timeForm);
}

TimePair CSorrelFixedFileAccess::positionTime(std::int64_t position) const {
  const ByteView s = parser_->sampleInfo().view();
  return timeBefore(stored(s, sample::kLastTime), intervalMs(s.i16(sample::kIntervalUnit), s.i16(sample::kIntervalValue)),
                    std::int64_t{parser_->dataCount()} - 1 - position);
}

TimePair CSorrelFixedFileAccess::sampleTime(std::int64_t sampleNumber) const {
  const ByteView s = parser_->sampleInfo().view();
  const auto distance = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(static_cast<std::uint64_t>(s.i64(sample::kLastSample)) -
                                 static_cast<std::uint64_t>(sampleNumber)));
  return timeBefore(stored(s, sample::kLastTime), intervalMs(s.i16(sample::kIntervalUnit), s.i16(sample::kIntervalValue)),
                    distance);
}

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
  if (const Model* m = modelOf(c.u32(common::kModel))) device |= m->deviceBits << 24;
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
  if (out.words24) {
    for (std::size_t w = 0; w < 4; ++w) out.words24[w] = c.i32(common::kTime24 + 4 * w);
  }
  put(out.word40, c.i32(common::kWord40));
  return SORREL_STATUS_OK;
}

std::int32_t CSorrelFixedFileAccess::GetCommonInfo(const CommonInfo& out) {
  if (!parser_) return SORREL_STATUS_NO_FILE;
  const ByteView c = parser_->common().view();
  const std::uint32_t modelWord = c.u32(common::kModel);
  const Model* m = (modelWord & kKnownModelBits) ? modelOf(modelWord) : nullptr;
  putTerminated(out.model, m ? m->text : "Unknown", SORREL_MODEL_SIZE);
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
  const ByteView b = parser_->batch().view();
  put(startKind, b.i16(batch::kStartKind));
  put(stopKind, b.i16(batch::kStopKind));
  putField(startUser, fieldOf(b, batch::kStartUser, batch::kUserWidth), SORREL_USER_SIZE);
  putField(stopUser, fieldOf(b, batch::kStopUser, batch::kUserWidth), SORREL_USER_SIZE);
  put(present, b.i16(batch::kPresent));
  put(one, 1);
  return SORREL_STATUS_OK;
}

std::int32_t CSorrelFixedFileAccess::GetBatchNames(char* name, std::int32_t* number, std::int32_t* field66) {
  if (!parser_) return SORREL_STATUS_NO_FILE;
  const ByteView b = parser_->batch().view();
  putField(name, fieldOf(b, batch::kName, batch::kNameWidth), SORREL_BATCH_NAME_SIZE);
  put(number, b.i32(batch::kNumber));
  put(field66, b.i16(batch::kField66));
  return SORREL_STATUS_OK;
}

std::int32_t CSorrelFixedFileAccess::GetBatchDescriptionNum() {
  if (!parser_) return 1;
  const std::uint32_t rows = parser_->extensions().descriptionRows;
  return rows != 0 ? static_cast<std::int32_t>(rows) : static_cast<std::int32_t>(kBatchDescriptions);
}

std::int32_t CSorrelFixedFileAccess::GetBatchDescriptionData(std::int32_t index, std::uint8_t* record) {
  char title[batch::kTitleWidth], text[batch::kDescriptionTextWidth];
  const std::int32_t status = GetBatchDescription(index, title, text);
  if (status != SORREL_STATUS_OK || !record) return status;
  std::memcpy(record, title, sizeof title);
  std::memcpy(record + sizeof title, text, sizeof text);
  return status;
}

std::int32_t CSorrelFixedFileAccess::GetBatchDescription(std::int32_t index, char* title, char* text) {
  if (!parser_) return SORREL_STATUS_NO_FILE;
  const Extensions& e = parser_->extensions();
  if (inRange(index, e.descriptionRows)) {
    // Wider columns are cut to the widths of the batch record's descriptions.
    putField(title, e.descriptionTitles[static_cast<std::size_t>(index)], SORREL_DESCRIPTION_TITLE_SIZE);
    putField(text, e.descriptionTexts[static_cast<std::size_t>(index)], SORREL_DESCRIPTION_TEXT_SIZE);
    return SORREL_STATUS_OK;
  }
  if (!inRange(index, kBatchDescriptions)) return SORREL_STATUS_NO_FILE;
  const ByteView b = parser_->batch().view();
  const std::size_t at = batch::kDescriptions + static_cast<std::size_t>(index) * kDescriptionRecordSize;
  putField(title, fieldOf(b, at, batch::kTitleWidth), SORREL_DESCRIPTION_TITLE_SIZE);
  putField(text, fieldOf(b, at + batch::kTitleWidth, batch::kDescriptionTextWidth), SORREL_DESCRIPTION_TEXT_SIZE);
  return SORREL_STATUS_OK;
}

std::int32_t CSorrelFixedFileAccess::GetBatchCommentNum() {
  return parser_ ? static_cast<std::int32_t>(kBatchComments) : 1;
}

std::int32_t CSorrelFixedFileAccess::GetBatchCommentData(std::int32_t index, std::uint8_t* record) {
  if (!parser_) return SORREL_STATUS_NO_FILE;
  if (!inRange(index, kBatchComments)) return SORREL_STATUS_NO_FILE;
  const ByteView b = parser_->batch().view();
  const std::size_t at = batch::kComments + static_cast<std::size_t>(index) * kCommentRecordSize;
  if (!record) return SORREL_STATUS_OK;
  std::memcpy(record, b.bytes(at, kCommentRecordSize).data(), kCommentRecordSize);
  if (b.i16(batch::kPresent) != 0) {
    const TimePair t = stored(b, at);
    std::memcpy(record, &t.seconds, 4);
    std::memcpy(record + 4, &t.ms, 4);
  }
  return SORREL_STATUS_OK;
}

std::int32_t CSorrelFixedFileAccess::GetBatchComment(std::int32_t index, std::int32_t* seconds, std::int32_t* ms,
                                                     char* user, char* text) {
  std::uint8_t record[kCommentRecordSize];
  const std::int32_t status = GetBatchCommentData(index, record);
  if (status != SORREL_STATUS_OK) return status;
  const ByteView r(record);
  put(seconds, r.i32(0));
  put(ms, r.i32(4));
  putField(user, fieldOf(r, batch::kCommentUser, batch::kUserWidth), SORREL_USER_SIZE);
  putField(text, fieldOf(r, batch::kCommentText, batch::kCommentTextWidth), SORREL_COMMENT_TEXT_SIZE);
  return SORREL_STATUS_OK;
}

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
    if ((mask & parser_->groupMask()) == parser_->groupMask()) {
      std::memset(record + message::kGroupMask, 0xFF, 8);
    }
  }
  put(seconds, t.seconds);
  put(ms, t.ms);
  return SORREL_STATUS_OK;
}

std::int32_t CSorrelFixedFileAccess::GetMessage(std::int32_t index, const MessageInfo& out) {
  std::uint8_t record[kMessageRecordSize];
  std::int32_t seconds = 0, ms = 0;
  const std::int32_t status = GetMessageData(index, record, &seconds, &ms);
  if (status != SORREL_STATUS_OK) return status;
  const ByteView r(record);
  put(out.position, r.u32(message::kSample));
  putField(out.user, fieldOf(r, message::kUser, message::kUserWidth), SORREL_USER_SIZE);
  put(out.number, r.i16(message::kNumber));
  put(out.word0, r.i32(message::kWord0));
  put(out.word4, r.i32(message::kWord4));
  putField(out.text, fieldOf(r, message::kText, message::kTextWidth), SORREL_MESSAGE_TEXT_SIZE);
  put(out.entryKind, r.i16(message::kEntryKind));
  putWords(out.groupMask, r.u64(message::kGroupMask));
  // This layout hands out the sample's time first, the stored time second.
  put(out.seconds1, seconds);
  put(out.ms1, ms);
  put(out.seconds2, r.i32(message::kTime));
  put(out.ms2, r.i32(message::kTime + 4));
  return SORREL_STATUS_OK;
}

std::int32_t CSorrelFixedFileAccess::GetGroupInfo(std::int32_t index, char* name, std::int32_t* channelCount,
                                                  std::int32_t* groupNumber, std::int32_t* valid) {
  if (!parser_) return SORREL_STATUS_NO_FILE;
  if (!inRange(index, parser_->groups().count)) return SORREL_STATUS_NOT_FOUND;
  const ByteView g = parser_->groups().record(static_cast<std::uint32_t>(index));
  const std::int16_t flag = g.i16(group::kValid);
  std::int32_t used = 0;
  if (flag != 0) {
    for (std::size_t s = 0; s < kGroupSlots; ++s) used += g.i16(group::kSlots + 2 * s) != kEmptySlot ? 1 : 0;
    putField(name, fieldOf(g, group::kName, group::kNameWidth), SORREL_GROUP_NAME_SIZE);
  }
  put(channelCount, used);
  put(groupNumber, g.i16(group::kNumber));
  put(valid, flag);
  return SORREL_STATUS_OK;
}

std::int32_t CSorrelFixedFileAccess::groupSlot(std::int32_t groupIndex, std::int32_t slot, const GroupChInfo& out,
                                               std::size_t marks, const GroupChannelInfo* more) {
  if (!parser_) return SORREL_STATUS_NO_FILE;
  if (!inRange(groupIndex, parser_->groups().count) || !inRange(slot, kGroupSlots)) return SORREL_STATUS_NOT_FOUND;
  const ByteView g = parser_->groups().record(static_cast<std::uint32_t>(groupIndex));
  const std::int32_t index = parser_->channelIndex(g.i16(group::kSlots + 2 * static_cast<std::size_t>(slot)));
  if (index < 0) {
    put(out.channel, kNoChannel);
    return SORREL_STATUS_OK;
  }
  const ByteView ch = parser_->channels().record(static_cast<std::uint32_t>(index));
  const bool log = (ch.u32(channel::kFlags) & channel::kLogScale) != 0;
  const std::int16_t decimals = ch.i16(channel::kDecimals);
  const std::int32_t sLow = ch.i32(channel::kScaleLow), sHigh = ch.i32(channel::kScaleHigh);
  MarkValue m[kGroupMarks];
  for (std::size_t k = 0; k < marks; ++k) m[k] = scaleMark(ch, g.sub(group::kMarks + k * group::kMarkSize, 4));
  put(out.channel, index);
  put(out.one, 1);
  put(out.scaleLow, log ? std::pow(10.0, sLow) : scaled(sLow, decimals));
  put(out.scaleHigh, log ? std::pow(10.0, sHigh) : scaled(sHigh, decimals));
  put(out.rawLow, ch.i16(channel::kRawLow));
  put(out.rawHigh, ch.i16(channel::kRawHigh));
  put(out.mark1Shown, m[0].shown);
  put(out.mark2Shown, m[1].shown);
  put(out.mark1Value, m[0].value);
  put(out.mark2Value, m[1].value);
  put(out.colour, ch.u32(channel::kColour) & kLow24);
  put(out.displayFlag, ch.i16(channel::kDisplayFlag) != 0 ? 1 : 0);
  put(out.logFlag, log ? 1 : 0);
  if (more) {
    put(more->mark3Shown, m[2].shown);
    put(more->mark4Shown, m[3].shown);
    put(more->mark3Value, m[2].value);
    put(more->mark4Value, m[3].value);
  }
  return SORREL_STATUS_OK;
}

std::int32_t CSorrelFixedFileAccess::GetGroupChannelInfo(std::int32_t group, std::int32_t slot,
                                                         const GroupChannelInfo& out) {
  return groupSlot(group, slot, out.base, kGroupMarks, &out);
}

std::int32_t CSorrelFixedFileAccess::GetGroupChInfo(std::int32_t group, std::int32_t slot, const GroupChInfo& out) {
  return groupSlot(group, slot, out, 2, nullptr);
}

std::int32_t CSorrelFixedFileAccess::GetChannelInfo(std::int32_t index, const ChannelInfo& out) {
  if (!parser_) return SORREL_STATUS_NO_FILE;
  if (!inRange(index, parser_->channels().count)) return SORREL_STATUS_NOT_FOUND;
  const ByteView ch = parser_->channels().record(static_cast<std::uint32_t>(index));
  const std::uint32_t flags = ch.u32(channel::kFlags);
  const bool log = (flags & channel::kLogScale) != 0;
  const std::int16_t number = ch.i16(channel::kNumber), decimals = ch.i16(channel::kDecimals);
  const std::int32_t kind = channelKindOf(number, nullptr);
  char identifier[SORREL_CHANNEL_ID_SIZE];
  std::snprintf(identifier, sizeof identifier, "CH%03d", number);
  put(out.kind, kind < 0 ? 0 : kind);
  put(out.valueType, valueTypeOf(flags));
  putTerminated(out.identifier, identifier, SORREL_CHANNEL_ID_SIZE);
  putField(out.tag, fieldOf(ch, channel::kTag, channel::kTagWidth), SORREL_TAG_SIZE);
  putField(out.unit, fieldOf(ch, channel::kUnit, channel::kUnitWidth), SORREL_UNIT_SIZE);
  put(out.decimals, decimals);
  put(out.scaleLow, log ? double(ch.i32(channel::kLogLow)) : scaled(ch.i32(channel::kScaleLow), decimals));
  put(out.scaleHigh, log ? double(ch.i32(channel::kLogHigh)) : scaled(ch.i32(channel::kScaleHigh), decimals));
  put(out.colour, ch.u32(channel::kColour) & kLow24);
  put(out.logFlag, log ? 1 : 0);
  put(out.scaleKind, log ? 3 : 1);
  put(out.logLow, log ? ch.i32(channel::kScaleLow) : 0);
  put(out.logHigh, log ? ch.i32(channel::kScaleHigh) : 0);
  put(out.field40, ch.i16(channel::kField40));
  put(out.field6, ch.i16(channel::kField6));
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
  if (first < 0 || count < 0 || std::int64_t{first} + count > parser_->dataCount()) return SORREL_STATUS_NOT_FOUND;
  const ByteView ch = parser_->channels().record(static_cast<std::uint32_t>(channelIndex));
  const std::uint32_t width = ch.u32(channel::kFlags) & 0xFF;
  const std::int64_t at = std::int64_t{ch.i16(channel::kValueOffset)} + std::int64_t{valueIndex} * width;
  const std::uint32_t recordSize = parser_->dataTable().recordSize;
  if ((width != 2 && width != 4) || at < 0 || at + width > recordSize) return SORREL_STATUS_NOT_FOUND;
  if (count == 0) return SORREL_STATUS_OK;

  // Read in chunks so a long run needs no buffer of its own size.
  constexpr std::int32_t kChunkRecords = 4096;
  const Endian order = parser_->order().bigEndian ? Endian::Big : Endian::Little;
  std::vector<std::uint8_t> values(static_cast<std::size_t>(count) * width);
  std::vector<TimePair> times(perSampleTimes ? static_cast<std::size_t>(count) : 0);
  std::vector<std::uint8_t> chunk;
  for (std::int32_t done = 0; done < count;) {
    const std::int32_t n = std::min(kChunkRecords, count - done);
    if (!parser_->readRecords(first + done, n, chunk)) return SORREL_STATUS_READ_ERROR;
    for (std::int32_t i = 0; i < n; ++i) {
      const std::uint8_t* record = chunk.data() + std::size_t{recordSize} * static_cast<std::size_t>(i);
      std::uint8_t* value = values.data() + std::size_t{width} * static_cast<std::size_t>(done + i);
      if (width == 2) {
        const std::uint16_t v = loadUnsigned<std::uint16_t>(record + at, order);
        std::memcpy(value, &v, 2);
      } else {
        const std::uint32_t v = loadUnsigned<std::uint32_t>(record + at, order);
        std::memcpy(value, &v, 4);
      }
      if (perSampleTimes) {
        std::uint8_t stamp[kTimeSize];
        std::memcpy(stamp, record, kTimeSize);
        if (parser_->order().convertsTimes()) bigToHostSecondsForm(stamp);
        times[static_cast<std::size_t>(done + i)] = storedTime(stamp, parser_->order().timeForm);
      }
    }
    done += n;
  }
  if (buffer) std::memcpy(buffer, values.data(), values.size());
  if (perSampleTimes) {
    for (std::size_t i = 0; i < times.size(); ++i) {
      if (seconds) seconds[i] = times[i].seconds;
      if (ms) ms[i] = times[i].ms;
    }
  } else {
    const TimePair t = positionTime(first);
    put(seconds, t.seconds);
    put(ms, t.ms);
  }
  return SORREL_STATUS_OK;
}

std::int32_t CSorrelFixedFileAccess::GetAlarmData(std::int32_t channelIndex, std::int32_t first, std::int32_t count,
                                                  std::uint8_t* bits) {
  if (!parser_) return SORREL_STATUS_NO_FILE;
  if (!inRange(channelIndex, parser_->channels().count)) return SORREL_STATUS_NOT_FOUND;
  if (first < 0 || count < 0 || std::int64_t{first} + count > parser_->dataCount()) return SORREL_STATUS_NOT_FOUND;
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
  if (!parser_->hasAlarmEvents()) {
    std::memset(bits, initial, static_cast<std::size_t>(count));
    return SORREL_STATUS_OK;
  }
  parser_->alarmEvents().bits(static_cast<std::size_t>(channelIndex), initial, first, count, bits);
  return SORREL_STATUS_OK;
}

std::int32_t CSorrelFixedFileAccess::GetAlarmEventData(std::int32_t index, std::uint8_t* record) {
  if (!parser_) return SORREL_STATUS_NO_FILE;
  const auto& kept = parser_->alarmRecords();
  if (!inRange(index, static_cast<std::uint32_t>(kept.size()))) return SORREL_STATUS_NOT_FOUND;
  const KeptAlarm& k = kept[static_cast<std::size_t>(index)];
  const ByteView r = parser_->alarms().record(k.record);
  if (!record) return SORREL_STATUS_OK;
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

std::int32_t CSorrelFixedFileAccess::GetHostName(char* name) {
  if (!parser_) return SORREL_STATUS_NO_FILE;
  const auto& hosts = parser_->extensions().hostNames;
  if (hosts.empty()) return SORREL_STATUS_NOT_FOUND;
  putField(name, hosts.front(), SORREL_HOST_NAME_SIZE);
  return SORREL_STATUS_OK;
}

std::int32_t CSorrelFixedFileAccess::GetAlarmLevelColor(std::int32_t level, std::int32_t* colour) {
  if (!parser_) return SORREL_STATUS_NO_FILE;
  if (!inRange(level, kAlarmLevels)) return SORREL_STATUS_NOT_FOUND;
  const std::uint32_t c = parser_->extensions().levelColours[static_cast<std::size_t>(level)];
  if (c == 0) return SORREL_STATUS_NOT_FOUND;
  put(colour, c & kLow24);
  return SORREL_STATUS_OK;
}

std::int32_t CSorrelFixedFileAccess::GetSampleNumberInfo(std::int32_t* sampleNumber) {
  if (!sampleNumber) return SORREL_STATUS_NO_FILE;
  putWords(sampleNumber, parser_ ? parser_->sampleInfo().view().u64(sample::kThirdSample) : 0);
  return SORREL_STATUS_OK;
}

}  // namespace qm::readers::sorrel
