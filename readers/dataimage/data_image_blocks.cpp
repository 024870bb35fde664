// The block queries of the parser: batch, messages, groups, alarm records,
// events, control modes and loops. Each reads one fixed-size record that
// lies wholly inside the image, or answers "absent".
#include <cmath>
#include <cstdio>

#include "readers/common/constant_tables.h"
#include "readers/dataimage/data_image_parser.h"

namespace qm::readers::dataimage {
namespace {

// The short alarm form is also the 28 bytes buildAlarmLists reads from each record.
constexpr std::size_t kAlarmShort = 28, kAlarmLong = 64;
constexpr std::size_t kMessageShort = 48, kMessageKind70 = 52, kMessageLong = 68;
constexpr std::size_t kBatchASize = 222, kBatchBSize = 452;
constexpr std::size_t kGroupTableSize = 520, kGroupRecordSize = 52;
constexpr std::int32_t kGroupsInTable = 10, kMembersPerGroup = 10;
// A member slot holding 0xFFFF is empty.
constexpr std::uint16_t kEmptyMember = 0xFFFF;
constexpr std::size_t kEventSize = 32, kControlModeSize = 32, kLoopSize = 28;
// Value of a channel's scale byte (offset 18) that selects logarithmic scaling.
constexpr std::uint8_t kScaleLogarithmic = 3;

// Where a group's fields lie in either form.
struct GroupFields {
  // Byte offsets of one group's two mark switches, two mark values, member list and name.
  std::size_t switchA, switchB, markA, markB, members, name;
};
// The record form puts each group in its own 52-byte record at fixed offsets. The table form packs
// all ten groups into one 520-byte record with strided fields: switches every 4 bytes, marks every
// 8, member lists every 20 and names every 16. For group 2 that is switchA 8, markA 96, members
// 200 and name 392.
GroupFields groupFields(bool table, std::int32_t g) {
  if (!table) return {0, 1, 8, 10, 16, 36};
  const std::size_t n = static_cast<std::size_t>(g);
  return {4 * n, 4 * n + 1, 80 + 8 * n, 82 + 8 * n, 160 + 20 * n, 360 + 16 * n};
}

// Names are one-based: group 2 gives "Group03". Adding 1 in long long cannot overflow at the int32
// limit.
std::string generatedGroupName(std::int32_t group) {
  char name[24];  // room for any int
  std::snprintf(name, sizeof name, "Group%02lld", static_cast<long long>(group) + 1);
  return name;
}

}  // namespace

// Answers false for an absent block (type 0xFF), an index outside the block's count, or a record
// that runs past the image.
bool CDataImageParser::recordOf(Slot slot, std::int32_t index, std::size_t recordSize, ByteView& record) const {
  const BlockSlot& s = slots_[slot];
  if (s.type == 0xFF || index < 0 || index >= s.count) return false;
  const std::uint64_t at = s.offset + static_cast<std::uint64_t>(index) * recordSize;
  if (!image_.has(at, recordSize)) return false;
  record = image_.sub(at, recordSize);
  return true;
}

// The long form applies to variants with fixed record forms and to blocks of type 0x01.
std::size_t CDataImageParser::alarmRecordSize() const {
  return variant_->fixedRecordForms || slots_[kAlarms].type == 0x01 ? kAlarmLong : kAlarmShort;
}

// The long form applies to fixed-form variants and to type 0x11. Otherwise kind 0x70 images use 52
// bytes and all others 48.
std::size_t CDataImageParser::messageRecordSize() const {
  if (variant_->fixedRecordForms || slots_[kMessages].type == 0x11) return kMessageLong;
  return kind_ == 0x70 ? kMessageKind70 : kMessageShort;
}

// Reads only the block's first record. layoutB selects the 452-byte form and tells callers which
// offsets to use.
bool CDataImageParser::batchRecord(ByteView& record, bool& layoutB) const {
  const BlockSlot& s = slots_[kBatch];
  if (s.type == 0xFF || s.count <= 0) return false;
  layoutB = variant_->fixedRecordForms || s.type == 0x21;
  const std::size_t needed = layoutB ? kBatchBSize : kBatchASize;
  // The count > 0 check above keeps this division safe. Each record's share of the block must hold
  // a full record.
  if (s.size / static_cast<std::uint64_t>(s.count) < needed || !image_.has(s.offset, needed)) return false;
  record = image_.sub(s.offset, needed);
  return true;
}

bool CDataImageParser::groupTableForm() const { return !variant_->fixedRecordForms && slots_[kGroups].type == 0x40; }

std::int32_t CDataImageParser::groupCount() const {
  if (slots_[kGroups].type == 0xFF) return 0;
  // The table form always holds ten groups, whatever the entry's count.
  return groupTableForm() ? kGroupsInTable : static_cast<std::int32_t>(slots_[kGroups].count);
}

// The group is not range-checked here; callers first compare it with groupCount().
bool CDataImageParser::groupRecord(std::int32_t group, ByteView& record) const {
  // The table form is one record whatever the entry's count says.
  const bool table = groupTableForm();
  const std::uint64_t at = slots_[kGroups].offset + (table ? 0 : static_cast<std::uint64_t>(group) * kGroupRecordSize);
  const std::size_t size = table ? kGroupTableSize : kGroupRecordSize;
  if (!image_.has(at, size)) return false;
  record = image_.sub(at, size);
  return true;
}

// The text fields are reset before the texts-present check. A record without texts therefore
// answers an empty name, number -1 and no comments.
int CDataImageParser::getBatchInfo(BatchInfo& out) const {
  ByteView b;
  bool layoutB = false;
  if (!batchRecord(b, layoutB)) return kImageNoRecord;
  const std::size_t userWidth = layoutB ? 20 : 16;
  out.startKind = b.i8(0);
  out.startUser = text(b, 1, userWidth);
  out.stopKind = b.i8(layoutB ? 21 : 17);
  out.stopUser = text(b, layoutB ? 22 : 18, userWidth);
  out.textsPresent = b.u8(layoutB ? 42 : 35);
  out.texts = {};
  out.name.clear();
  out.number = -1;
  out.commentCount = 0;
  if (out.textsPresent == 0) return kImageOk;
  for (std::size_t t = 0; t < 3; ++t) {
    out.texts[t] = layoutB ? text(b, 44 + 64 * t, 64) : text(b, 36 + 16 * t, 16);
  }
  out.name = layoutB ? text(b, 236, 32) : text(b, 84, 16);
  // Teal-output variants read the number only when byte 43 is non-zero.
  const bool numberValid = !variant_->tealOutputs || b.u8(43) != 0;
  if (numberValid) out.number = layoutB ? b.i32(268) : b.i16(100);
  out.commentCount = 3;
  return kImageOk;
}

// Layout A has one user and one stamp (at 214) shared by all three comments. A stamp whose month
// or day byte is 0 gives time {0, 0} instead of a conversion.
int CDataImageParser::getBatchComment(std::int32_t comment, BatchComment& out) const {
  ByteView b;
  bool layoutB = false;
  if (!batchRecord(b, layoutB) || comment < 0 || comment > 2) return kImageNoRecord;
  const std::size_t c = static_cast<std::size_t>(comment);
  out.user = layoutB ? text(b, 272 + 20 * c, 20) : text(b, 102, 16);
  out.text = layoutB ? text(b, 332 + 32 * c, 32) : text(b, 118 + 32 * c, 32);
  const std::size_t stamp = layoutB ? 428 + 8 * c : 214;
  out.time = b.u8(stamp + 1) != 0 && b.u8(stamp + 2) != 0 ? stampTime(b, stamp) : ImageTime{0, 0};
  return kImageOk;
}

// The long form has a 32-byte text and three attribute bytes. The short forms have a 16-byte text
// and no first attribute (-1). Kind 0x70 widens the second attribute to 16 bits, which shifts the
// later fields by one or two bytes.
int CDataImageParser::getMessageInfo(std::int32_t index, MessageInfo& out) const {
  const std::size_t size = messageRecordSize();
  ByteView m;
  if (!recordOf(kMessages, index, size, m)) return kImageNoRecord;
  if (size == kMessageLong) {
    out.text = text(m, 0, 32);
    out.time = stampTime(m, 32);
    out.dataIndex = dataIndex(m.u32(40));
    out.attributeA = m.i8(44);
    out.attributeB = m.i8(45);
    out.attributeC = m.i8(46);
    out.user = text(m, 47, 20);
    return kImageOk;
  }
  out.text = text(m, 0, 16);
  out.time = stampTime(m, 16);
  out.dataIndex = dataIndex(m.u32(24));
  out.attributeA = -1;
  out.attributeB = size == kMessageKind70 ? m.i16(28) : m.i8(28);
  out.attributeC = m.i8(size == kMessageKind70 ? 30 : 29);
  out.user = text(m, size == kMessageKind70 ? 32 : 30, 16);
  return kImageOk;
}

// A group at or past groupCount() still answers OK, with a generated name and no members.
// memberCount counts the non-empty slots among the ten.
int CDataImageParser::getGroupInfo(std::int32_t group, GroupInfo& out) const {
  if (slots_[kGroups].type == 0xFF || group < 0) return kImageNoRecord;
  if (group >= groupCount()) {
    out.name = generatedGroupName(group);
    out.memberCount = 0;
    return kImageOk;
  }
  const bool table = groupTableForm();
  ByteView g;
  if (!groupRecord(group, g)) return kImageNoRecord;
  const GroupFields f = groupFields(table, group);
  out.name = text(g, f.name, 16);
  out.memberCount = 0;
  for (std::size_t i = 0; i < kMembersPerGroup; ++i) {
    if (g.u16(f.members + 2 * i) != kEmptyMember) ++out.memberCount;
  }
  return kImageOk;
}

// out is reset first, so an out-of-range member or group, an empty slot or an unknown channel
// answers OK with found still 0. A found member reads its channel's range, span and colour at the
// channel's offset in the image.
int CDataImageParser::getGroupChInfo(std::int32_t group, std::int32_t member, GroupMemberInfo& out) const {
  if (slots_[kGroups].type == 0xFF || group < 0) return kImageNoRecord;
  out = GroupMemberInfo{};
  const bool table = groupTableForm();
  if (group >= groupCount() || member < 0 || member >= kMembersPerGroup) return kImageOk;
  ByteView g;
  if (!groupRecord(group, g)) return kImageNoRecord;
  const GroupFields f = groupFields(table, group);
  const std::uint16_t number = g.u16(f.members + 2 * static_cast<std::size_t>(member));
  if (number == kEmptyMember) return kImageOk;
  const std::int32_t channel = channelIndexOf(number);
  if (channel < 0) return kImageOk;

  const std::uint32_t c = channels_[static_cast<std::size_t>(channel)].offset;
  const bool logarithmic = image_.u8(c + 18) == kScaleLogarithmic;
  const std::int64_t rawMin = image_.i32(c), rawMax = image_.i32(c + 4);
  const std::int32_t low = image_.i16(c + 8), high = image_.i16(c + 10);
  const std::int16_t expMin = image_.i16(c + 52), expMax = image_.i16(c + 54);
  const double factor = decimalFactor(channel);
  out.channelIndex = channel;
  out.found = 1;
  // Logarithmic channels take their ends from the exponents. Linear ones scale the raw limits by
  // the channel's decimal factor.
  out.minimum = logarithmic ? logScaleEnd(expMin) : static_cast<double>(rawMin) * factor;
  out.maximum = logarithmic ? logScaleEnd(expMax) : static_cast<double>(rawMax) * factor;
  out.spanLow = low;
  out.spanHigh = high;
  auto mark = [&](std::size_t switchAt, std::size_t valueAt, std::int32_t& shown, double& value) {
    // The mark position is a signed 16-bit value.
    const std::int32_t raw = static_cast<std::int16_t>(g.u16(valueAt));
    // A channel without a span shows no mark: its position cannot be scaled.
    if (g.u8(switchAt) == 0 || low == high || raw < low || raw > high) return;
    shown = 1;
    if (logarithmic) {
      // Interpolates the exponent across the span. With expMin -1, expMax 3, low 0, high 100 and
      // raw 50, the exponent is 1 and the mark is 10.
      value = std::pow(10.0, (expMin * static_cast<double>(high - raw) + expMax * static_cast<double>(raw - low)) /
                                 static_cast<double>(high - low));
    } else {
      // Integer interpolation truncates before the factor is applied. With rawMin 0, rawMax 1000,
      // low 0, high 100 and raw 25, this gives 250 × factor.
      value = static_cast<double>(rawMin + (rawMax - rawMin) * (raw - low) / (high - low)) * factor;
    }
  };
  mark(f.switchA, f.markA, out.markAShown, out.markA);
  mark(f.switchB, f.markB, out.markBShown, out.markB);
  out.colour = colourValue(image_.u8(c + 42));
  out.colourFlag = image_.u8(c + 43) != 0 ? 1 : 0;
  out.logScale = logarithmic ? 1 : 0;
  return kImageOk;
}

// Short records carry no acknowledgement, so ackIndex and ackSource are -1, the user is empty and
// the time is {0, 0}.
int CDataImageParser::getAlarmInfo(std::int32_t index, AlarmInfo& out) const {
  const std::size_t size = alarmRecordSize();
  ByteView a;
  if (!recordOf(kAlarms, index, size, a)) return kImageNoRecord;
  out.channelIndex = channelIndexOf(a.i16(0));
  out.level = a.i8(2);
  out.type = a.i8(3);
  out.onIndex = dataIndex(a.u32(12));
  out.on = stampTime(a, 4);
  out.offIndex = dataIndex(a.u32(24));
  out.off = stampTime(a, 16);
  out.longForm = size == kAlarmLong ? 1 : 0;
  if (size == kAlarmLong) {
    out.ack = stampTime(a, 28);
    out.ackIndex = dataIndex(a.u32(36));
    out.ackUser = text(a, 40, 20);
    out.ackSource = a.i8(60);
  } else {
    out.ackIndex = -1;
    out.ackUser.clear();
    out.ackSource = -1;
    out.ack = {0, 0};
  }
  return kImageOk;
}

// A 32-byte record: number, three bytes, then on and off stamps, each followed by its data index.
int CDataImageParser::getTPVEventInfo(std::int32_t index, EventInfo& out) const {
  ByteView e;
  if (!recordOf(kEvents, index, kEventSize, e)) return kImageNoRecord;
  out.number = e.i16(0);
  out.bytes = {e.i8(2), e.i8(3), e.i8(4)};
  out.on = stampTime(e, 8);
  out.onIndex = dataIndex(e.u32(16));
  out.off = stampTime(e, 20);
  out.offIndex = dataIndex(e.u32(28));
  return kImageOk;
}

int CDataImageParser::getCtrlModeInfo(std::int32_t index, ControlModeInfo& out) const {
  ByteView m;
  if (!recordOf(kControlModes, index, kControlModeSize, m)) return kImageNoRecord;
  // Fourteen values in record order. The data index comes from offset 28 and the stamp from offset
  // 20.
  out.values = {m.i16(0), m.u16(2), m.i8(4), m.i8(5), m.i8(6), m.i8(7), m.i8(8), m.i8(9),
                m.u8(10), m.i8(11), m.i8(12), m.i8(13), m.i8(14), dataIndex(m.u32(28))};
  out.time = stampTime(m, 20);
  return kImageOk;
}

int CDataImageParser::getLoopInfo(std::int32_t index, LoopInfo& out) const {
  ByteView l;
  if (!recordOf(kLoops, index, kLoopSize, l)) return kImageNoRecord;
  out.word = l.i16(0);
  out.byte = l.i8(2);
  // Two 8-byte texts at offsets 8 and 17.
  out.first = text(l, 8, 8);
  out.second = text(l, 17, 8);
  return kImageOk;
}

}  // namespace qm::readers::dataimage
