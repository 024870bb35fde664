/*
 * Screens and decodes the Vel header. acceptHeader runs the identity checks first (lead byte,
 * format byte, "KR"), then model, trigger year, layout word and kind. Only after all of these does
 * it report empty channel or record counts, and those reports still flag the kind as passed.
 * decodeHeader copies every field into a VelHeader and reads the layout-dependent ones at the
 * offsets and widths the VelLayout gives.
 */
#include "readers/vel/vel_header.h"

#include <algorithm>

#include "readers/common/recorder_time.h"
#include "readers/vel/include/DllVelCommon.h"
#include "readers/vel/vel_records.h"

namespace qm::readers::vel {
namespace {

struct Model {
  std::uint8_t code;
  const char* name;
};
constexpr Model kModels[] = {
    {0x00, "Vel100"}, {0x01, "Vel200"}, {0x10, "Nimb100"}, {0x11, "Nimb200"}, {0x40, "Brisk100"}};

// Two-digit years the calendar stamp cannot hold.
constexpr std::int8_t kFirstRefusedYear = 38;
constexpr std::int8_t kLastRefusedYear = 79;

bool knownModel(std::uint8_t code) {
  return std::any_of(std::begin(kModels), std::end(kModels), [&](const Model& m) { return m.code == code; });
}

}  // namespace

VelHeader decodeHeader(const ByteView& v, const VelLayout& layout) {
  VelHeader h;
  h.formatByte = v.u8(at::kFormatByte);
  h.model = v.u8(at::kModel);
  h.kind = v.u8(at::kKind);
  h.word10 = v.i16(at::kWord10);
  h.serial = fieldBytes<kSerialWidth>(v, at::kSerial);
  h.fileMessage = fieldBytes<kFileMessageWidth>(v, at::kFileMessage);
  h.word60 = v.u32(at::kWord60);
  h.word64 = v.u32(at::kWord64);
  h.totalWritten = v.u32(at::kTotalWritten);
  h.timeChange = v.i8(at::kTimeChange);
  h.divideCondition = v.i8(at::kDivideCondition);
  h.startCondition = v.i8(at::kStartCondition);
  // The data offset is 2 or 4 bytes wide, as the layout says.
  h.dataOffset = layout.dataOffsetWidth == 2 ? v.u16(layout.dataOffsetAt) : v.u32(layout.dataOffsetAt);
  h.channelCount = v.i16(at::kChannelCount);
  h.recordSize = v.i16(at::kRecordSize);
  h.blockSize = v.u32(at::kBlockSize);
  h.recordsKept = v.u32(at::kRecordsKept);
  h.oldestSlot = v.u32(at::kOldestSlot);
  h.triggerPosition = v.u32(at::kTriggerPosition);
  h.intervalUnit = v.u8(at::kIntervalUnit);
  h.intervalValue = v.i16(at::kIntervalValue);
  h.triggerTime = fieldBytes<kStampSize>(v, at::kTriggerTime);
  h.tagSwitch = v.u8(layout.tagSwitchAt);
  h.handedCode = v.u8(layout.handedCodeAt);
  h.secondIntervalCount = v.i8(layout.secondIntervalAt);
  h.secondIntervalUnit = v.u8(layout.secondIntervalAt + 1);
  return h;
}

Acceptance acceptHeader(const ByteView& v, std::span<const std::uint8_t> formatBytes) {
  const std::uint8_t format = v.u8(at::kFormatByte);
  if (v.u8(at::kLeadByte) != kLeadByte ||
      std::find(formatBytes.begin(), formatBytes.end(), format) == formatBytes.end() ||
      v.u8(at::kIdentification) != 'K' || v.u8(at::kIdentification + 1) != 'R') {
    return {VEL_STATUS_NOT_THIS_FORMAT, false};
  }
  // A header with the right identity but an unknown model gives UNSUPPORTED rather than
  // NOT_THIS_FORMAT.
  if (!knownModel(v.u8(at::kModel))) return {VEL_STATUS_UNSUPPORTED, false};
  // The signed year byte of the trigger stamp.
  const std::int8_t year = v.i8(at::kTriggerTime + kCalYear);
  if (year >= kFirstRefusedYear && year <= kLastRefusedYear) return {VEL_STATUS_YEAR_REFUSED, false};
  if (v.u16(at::kLayoutWord) != 0) return {VEL_STATUS_UNSUPPORTED, false};
  const std::uint8_t kind = v.u8(at::kKind);
  if (kind != kEventKind && kind != kDisplayKind) return {VEL_STATUS_UNSUPPORTED, false};
  // From here on kindPassed is true, so the empty-count statuses come with the kind already
  // checked.
  if (v.i16(at::kChannelCount) == 0) return {VEL_STATUS_NO_CHANNELS, true};
  if (v.u32(at::kRecordsKept) == 0) return {VEL_STATUS_NO_RECORDS, true};
  return {VEL_STATUS_OK, true};
}

const char* modelName(std::uint8_t model) {
  // Every code but the four others names the Nimb200, as the recorders' tools always did.
  for (const Model& m : kModels) {
    if (m.code == model) return m.name;
  }
  return "Nimb200";
}

}  // namespace qm::readers::vel
