/*
 * Decodes the fixed-size Vel records by reading each field at its fixed offset in a big-endian
 * view. Numbers come through the view's typed readers, while texts and time stamps are copied out
 * as raw fixed-width byte arrays by fieldBytes.
 */
#include "readers/vel/vel_records.h"

namespace qm::readers::vel {
namespace {

constexpr std::uint8_t kKindMask = 0x7F;

}  // namespace

VelChannel decodeChannel(const ByteView& r) {
  VelChannel c;
  c.scaleLow = r.i32(0);
  c.scaleHigh = r.i32(4);
  c.zoneLow = r.i16(8);
  c.zoneHigh = r.i16(10);
  c.number = r.i16(12);
  c.valueOffset = r.i16(14);
  // The top bit of the kind byte is dropped, so 0x86 and 0x06 both decode as 6, the math kind.
  c.kind = r.u8(16) & kKindMask;
  c.scaleType = r.u8(18);
  c.decimals = r.u8(19);
  c.unit = fieldBytes<kUnitWidth>(r, 20);
  c.tag = fieldBytes<kTextWidth>(r, 26);
  c.colour = r.u8(42);
  c.displayFlag = r.u8(43);
  c.logLow = r.i16(52);
  c.logHigh = r.i16(54);
  return c;
}

VelAlarmRecord decodeAlarm(const ByteView& r, const VelLayout& layout) {
  VelAlarmRecord a;
  const std::size_t w = layout.alarmChannelWidth;
  // The alarm channel width is 1 or 2, and level and type sit right after it at w and w + 1; the
  // on time stays at offset 4 either way.
  a.channel = w == 1 ? r.i8(0) : r.i16(0);
  a.level = r.i8(w);
  a.type = r.i8(w + 1);
  a.onTime = fieldBytes<kStampSize>(r, 4);
  a.onRecord = r.u32(12);
  a.offTime = fieldBytes<kStampSize>(r, 16);
  a.offRecord = r.u32(24);
  return a;
}

VelMessage decodeMessage(const ByteView& r) {
  VelMessage m;
  m.text = fieldBytes<kTextWidth>(r, 0);
  m.time = fieldBytes<kStampSize>(r, 16);
  m.record = r.u32(24);
  m.number = r.i8(28);
  m.entryKind = r.i8(29);
  m.user = fieldBytes<kTextWidth>(r, 30);
  return m;
}

VelBatch decodeBatch(const ByteView& r) {
  VelBatch b;
  b.startedBy = r.i8(0);
  b.startUser = fieldBytes<kTextWidth>(r, 1);
  b.stoppedBy = r.i8(17);
  b.stopUser = fieldBytes<kTextWidth>(r, 18);
  b.texts = r.u8(35) != 0;
  b.application = fieldBytes<kTextWidth>(r, 36);
  b.supervisor = fieldBytes<kTextWidth>(r, 52);
  b.manager = fieldBytes<kTextWidth>(r, 68);
  b.name = fieldBytes<kTextWidth>(r, 84);
  b.number = r.i16(100);
  b.commentUser = fieldBytes<kTextWidth>(r, 102);
  for (std::size_t i = 0; i < b.comments.size(); ++i) {
    // Three 32-byte comments at 118, 150 and 182 end at 214, where the comment time starts.
    b.comments[i] = fieldBytes<kCommentWidth>(r, 118 + kCommentWidth * i);
  }
  b.commentTime = fieldBytes<kStampSize>(r, 214);
  return b;
}

}  // namespace qm::readers::vel
