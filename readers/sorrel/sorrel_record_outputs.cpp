/*
 * Turns raw channel, group, batch, comment, message and sample-info records into the values the
 * exports hand out. Each put function reads fixed offsets through a ByteView and writes through
 * optional output pointers with put, putField and putTerminated. Scaling follows the channel's log
 * flag: linear values are the stored integer times 10 to the power of minus the decimals, while
 * log values come from stored exponents. The time helpers find a sample's time by counting whole
 * intervals back from the stored time of the last sample. Model words are matched against a small
 * table by their low 16 bits.
 */
#include "readers/sorrel/sorrel_record_outputs.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "readers/sorrel/sorrel_outputs.h"

namespace qm::readers::sorrel {
namespace {

// Colours keep only their low 24 bits.
constexpr std::uint32_t kLow24 = 0xFFFFFF;
// A group slot holding this value is unused and is not counted.
constexpr std::int16_t kEmptySlot = -1;

struct Model {
  std::uint16_t low16;
  const char* text;
  std::uint32_t deviceBits;
};
// Each entry pairs a low-16-bit match value with its text and device bits.
constexpr Model kModels[] = {{0x21, "Vel1000", 0xA}, {0x22, "Vel2000", 0xB}, {0x31, "Nimb1000", 0xC},
                             {0x32, "Nimb2000", 0xD}, {0x41, "Vel364", 0xE}};
// modelText requires bit 16 or bit 21 of the word before it looks in the table; modelDeviceBits
// does not.
constexpr std::uint32_t kKnownModelBits = (1u << 16) | (1u << 21);

// Returns the first entry whose low16 equals the word's low 16 bits, so 0x10032 matches the fourth
// entry.
const Model* modelOf(std::uint32_t word) {
  for (const Model& m : kModels) {
    if (m.low16 == (word & 0xFFFF)) return &m;
  }
  return nullptr;
}

// 16-bit samples give 0, 32-bit ones 3 with flag 0x100 and else 1; a
// channel of any other width hands out no values.
std::int32_t valueTypeOf(std::uint32_t flags) {
  switch (channel::valueWidth(flags)) {
    case 2:
      return 0;
    case 4:
      return (flags & 0x100) ? 3 : 1;
    default:
      return SORREL_VALUE_TYPE_NONE;
  }
}

// For example, 12345 with 2 decimals gives 123.45; negative decimals scale the value up.
double scaled(std::int32_t value, std::int16_t decimals) { return value * std::pow(10.0, -decimals); }

struct MarkValue {
  std::int32_t shown = 0;
  double value = 0.0;
};

// A mark is shown only when its flag is nonzero and its raw value lies in the channel's raw range.
// Linear channels interpolate between the scale ends and apply the decimals: raw 50 in 0..100 with
// a scale of 0..1000 and 1 decimal gives 50.0. Log channels interpolate the exponent and raise 10
// to it: scale ends 1 and 3 at raw 50 give 10^2 = 100.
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

std::string_view fieldOf(const ByteView& v, std::size_t offset, std::size_t width) {
  const auto b = v.bytes(offset, width);
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

const char* modelText(std::uint32_t modelWord) {
  // Unmatched words, or words with neither model bit set, give "Unknown".
  const Model* m = (modelWord & kKnownModelBits) ? modelOf(modelWord) : nullptr;
  return m ? m->text : "Unknown";
}

std::uint32_t modelDeviceBits(std::uint32_t modelWord) {
  const Model* m = modelOf(modelWord);
  // The device bits go to the top byte, so 0xA becomes 0x0A000000; an unmatched word gives 0.
  return m ? m->deviceBits << 24 : 0;
}

void putChannelInfo(const ByteView& ch, const ChannelInfo& out) {
  const std::uint32_t flags = ch.u32(channel::kFlags);
  const bool log = (flags & channel::kLogScale) != 0;
  const std::int16_t number = ch.i16(channel::kNumber), decimals = ch.i16(channel::kDecimals);
  // A negative kind is reported as 0.
  const std::int32_t kind = channelKindOf(number, nullptr);
  char identifier[SORREL_CHANNEL_ID_SIZE];
  // Zero-padded to three digits, so number 7 gives "CH007"; snprintf truncates to the buffer size.
  std::snprintf(identifier, sizeof identifier, "CH%03d", number);
  put(out.kind, kind < 0 ? 0 : kind);
  put(out.valueType, valueTypeOf(flags));
  putTerminated(out.identifier, identifier, SORREL_CHANNEL_ID_SIZE);
  putField(out.tag, fieldOf(ch, channel::kTag, channel::kTagWidth), SORREL_TAG_SIZE);
  putField(out.unit, fieldOf(ch, channel::kUnit, channel::kUnitWidth), SORREL_UNIT_SIZE);
  put(out.decimals, decimals);
  // Log channels report the stored log fields as the scale ends and their scale fields as logLow
  // and logHigh. Linear channels report scaled ends and 0 for both log fields.
  put(out.scaleLow, log ? double(ch.i32(channel::kLogLow)) : scaled(ch.i32(channel::kScaleLow), decimals));
  put(out.scaleHigh, log ? double(ch.i32(channel::kLogHigh)) : scaled(ch.i32(channel::kScaleHigh), decimals));
  put(out.colour, ch.u32(channel::kColour) & kLow24);
  put(out.logFlag, log ? 1 : 0);
  put(out.scaleKind, log ? 3 : 1);
  put(out.logLow, log ? ch.i32(channel::kScaleLow) : 0);
  put(out.logHigh, log ? ch.i32(channel::kScaleHigh) : 0);
  put(out.field40, ch.i16(channel::kField40));
  put(out.field6, ch.i16(channel::kField6));
}

// Only the first `marks` marks are computed, and the rest keep MarkValue's zero defaults; `marks`
// must not exceed kGroupMarks. Log scale ends are 10 raised to the stored value, so a stored 2
// gives 100. Marks 3 and 4 are written only when `more` is given.
void putGroupChannel(const ByteView& g, const ByteView& ch, std::int32_t index, std::size_t marks,
                     const GroupChInfo& out, const GroupChannelInfo* more) {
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
}

// Slots are counted and the name is written only when the valid flag is nonzero. Otherwise the
// count is 0 and the name buffer is left untouched.
void putGroupInfo(const ByteView& g, char* name, std::int32_t* channelCount, std::int32_t* groupNumber,
                  std::int32_t* valid) {
  const std::int16_t flag = g.i16(group::kValid);
  std::int32_t used = 0;
  if (flag != 0) {
    for (std::size_t s = 0; s < kGroupSlots; ++s) used += g.i16(group::kSlots + 2 * s) != kEmptySlot ? 1 : 0;
    putField(name, fieldOf(g, group::kName, group::kNameWidth), SORREL_GROUP_NAME_SIZE);
  }
  put(channelCount, used);
  put(groupNumber, g.i16(group::kNumber));
  put(valid, flag);
}

// Copies the start and stop kinds and users, and the present flag, field by field; `one` always
// receives 1.
void putBatchInfo(const ByteView& b, std::int32_t* startKind, std::int32_t* stopKind, char* startUser,
                  char* stopUser, std::int32_t* present, std::int32_t* one) {
  put(startKind, b.i16(batch::kStartKind));
  put(stopKind, b.i16(batch::kStopKind));
  putField(startUser, fieldOf(b, batch::kStartUser, batch::kUserWidth), SORREL_USER_SIZE);
  putField(stopUser, fieldOf(b, batch::kStopUser, batch::kUserWidth), SORREL_USER_SIZE);
  put(present, b.i16(batch::kPresent));
  put(one, 1);
}

// Copies the batch name, the batch number and the word at batch::kField66.
void putBatchNames(const ByteView& b, char* name, std::int32_t* number, std::int32_t* field66) {
  putField(name, fieldOf(b, batch::kName, batch::kNameWidth), SORREL_BATCH_NAME_SIZE);
  put(number, b.i32(batch::kNumber));
  put(field66, b.i16(batch::kField66));
}

// Rows below the extension's descriptionRows come from the extension and shadow the batch rows
// with the same index. Other rows below kBatchDescriptions come from the batch record. For
// example, with 2 extension rows, index 3 reads batch entry 3 at kDescriptions + 3 *
// kDescriptionRecordSize. A negative index or one past both sources returns false and writes
// nothing.
bool putDescription(const Extensions& e, const ByteView& b, std::int32_t index, char* title, char* text) {
  if (index < 0) return false;
  const auto row = static_cast<std::size_t>(index);
  if (row < e.descriptionRows) {
    // Wider columns are cut to the widths of the batch record's descriptions.
    putField(title, e.descriptionTitles[row], SORREL_DESCRIPTION_TITLE_SIZE);
    putField(text, e.descriptionTexts[row], SORREL_DESCRIPTION_TEXT_SIZE);
    return true;
  }
  if (row >= kBatchDescriptions) return false;
  const std::size_t at = batch::kDescriptions + row * kDescriptionRecordSize;
  putField(title, fieldOf(b, at, batch::kTitleWidth), SORREL_DESCRIPTION_TITLE_SIZE);
  putField(text, fieldOf(b, at + batch::kTitleWidth, batch::kDescriptionTextWidth), SORREL_DESCRIPTION_TEXT_SIZE);
  return true;
}

// Copies the raw comment record. When the batch's present flag is set, it overwrites the first 8
// bytes with the decoded seconds and ms, which putComment then reads as its first two words.
void copyComment(const ByteView& b, std::size_t index, std::uint16_t timeForm, std::uint8_t* record) {
  const std::size_t at = batch::kComments + index * kCommentRecordSize;
  std::memcpy(record, b.bytes(at, kCommentRecordSize).data(), kCommentRecordSize);
  if (b.i16(batch::kPresent) != 0) {
    const TimePair t = storedAt(b, at, timeForm);
    std::memcpy(record, &t.seconds, 4);
    std::memcpy(record + 4, &t.ms, 4);
  }
}

void putComment(const std::uint8_t* record, std::int32_t* seconds, std::int32_t* ms, char* user, char* text) {
  const ByteView r(std::span<const std::uint8_t>(record, kCommentRecordSize));
  put(seconds, r.i32(0));
  put(ms, r.i32(4));
  putField(user, fieldOf(r, batch::kCommentUser, batch::kUserWidth), SORREL_USER_SIZE);
  putField(text, fieldOf(r, batch::kCommentText, batch::kCommentTextWidth), SORREL_COMMENT_TEXT_SIZE);
}

// Decodes the kTimeSize bytes at `offset` with storedTime in the given form.
TimePair storedAt(const ByteView& v, std::size_t offset, std::uint16_t timeForm) {
  return storedTime(v.bytes(offset, kTimeSize).data(), timeForm);
}

// Counts back from the last sample by (last minus sampleNumber) intervals, cut to 32 bits. With a
// last sample of 1000 and sample 990, the result is 10 intervals before the last time.
TimePair sampleNumberTime(const ByteView& s, std::uint16_t timeForm, std::int64_t sampleNumber) {
  const auto distance = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(static_cast<std::uint64_t>(s.i64(sample::kLastSample)) -
                                 static_cast<std::uint64_t>(sampleNumber)));
  return timeBefore(storedAt(s, sample::kLastTime, timeForm),
                    intervalMs(s.i16(sample::kIntervalUnit), s.i16(sample::kIntervalValue)), distance);
}

// The last record is at position dataCount - 1, so with dataCount 100, position 90 lies 9
// intervals before the last time.
TimePair positionTime(const ByteView& s, std::uint16_t timeForm, std::int32_t dataCount, std::int64_t position) {
  return timeBefore(storedAt(s, sample::kLastTime, timeForm),
                    intervalMs(s.i16(sample::kIntervalUnit), s.i16(sample::kIntervalValue)),
                    std::int64_t{dataCount} - 1 - position);
}

// The group mask goes out as two words, low word first; both times are supplied by the caller.
void putMessage(const ByteView& r, TimePair first, TimePair second, const MessageInfo& out) {
  put(out.position, r.u32(message::kSample));
  putField(out.user, fieldOf(r, message::kUser, message::kUserWidth), SORREL_USER_SIZE);
  put(out.number, r.i16(message::kNumber));
  put(out.word0, r.i32(message::kWord0));
  put(out.word4, r.i32(message::kWord4));
  putField(out.text, fieldOf(r, message::kText, message::kTextWidth), SORREL_MESSAGE_TEXT_SIZE);
  put(out.entryKind, r.i16(message::kEntryKind));
  putWords(out.groupMask, r.u64(message::kGroupMask));
  put(out.seconds1, first.seconds);
  put(out.ms1, first.ms);
  put(out.seconds2, second.seconds);
  put(out.ms2, second.ms);
}

}  // namespace qm::readers::sorrel
