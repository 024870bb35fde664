// The operation-log block and the conversions of its detail field.
#include <algorithm>
#include <cstring>

#include "readers/common/byte_order.h"
#include "readers/common/reader_profile.h"
#include "readers/common/recorder_text.h"
#include "readers/dataimage/data_image_fields.h"
#include "readers/teal/include/DllTealFileAccess.h"
#include "readers/teal/teal_blocks.h"

namespace qm::readers::teal {
namespace {

constexpr std::size_t kFormAt = 4;
constexpr std::size_t kDetailAt = 48;
// Details that carry binary values, and where those values lie.
constexpr std::int8_t kActionThreeWords = 0x32, kActionFiveWords = 0x33, kActionReversedValue = 0x35;
constexpr std::size_t kThreeWords[] = {0, 2, 4};
constexpr std::size_t kFiveWords[] = {0, 4, 6, 8, 10};

CountedBlock::Form logForm(const ByteView& block) {
  const bool longForm = block.has(kFormAt, 1) && block.u8(kFormAt) != 0;
  if (longForm) return {block.has(0, 4) ? block.u32(0) : 0u, OperationLogBlock::kLongEntry};
  return {block.has(0, 2) ? block.u16(0) : 0u, OperationLogBlock::kShortEntry};
}

void wordsToHost(std::array<char, kLogDetailSize>& detail, std::span<const std::size_t> offsets) {
  for (const std::size_t at : offsets) {
    const auto value = loadUnsigned<std::uint16_t>(reinterpret_cast<const std::uint8_t*>(detail.data() + at), Endian::Big);
    std::memcpy(detail.data() + at, &value, sizeof value);
  }
}

// Binary details get their byte-order conversion and no text conversion,
// which would change their values; every other detail is a text.
void convertDetail(std::int32_t action, const ByteView& stored, std::array<char, kLogDetailSize>& detail) {
  std::memcpy(detail.data(), stored.data(), kLogDetailSize);
  switch (action) {
    case kActionThreeWords: wordsToHost(detail, kThreeWords); return;
    case kActionFiveWords: wordsToHost(detail, kFiveWords); return;
    case kActionReversedValue: std::reverse(detail.begin(), detail.begin() + 4); return;
    default: {
      // In place: blanks trimmed at the end become NULs, bytes after the text stay.
      const std::string text = dataimage::recorderTextOf(stored, 0, kLogDetailSize, kTealProfile, kTextReadKeepCaret);
      std::memcpy(detail.data(), text.data(), text.size());
    }
  }
}

}  // namespace

OperationLogBlock::OperationLogBlock(BlockImage image) : CountedBlock(std::move(image), logForm) {}

int OperationLogBlock::getEntry(std::int32_t index, LogEntry& out) const {
  if (!hasEntry(index)) return TEAL_STATUS_NO_RECORD;
  const ByteView e = entry(index);
  out.time = dataimage::stampTimeOf(e, 0, kTealProfile);
  out.sequence = e.u32(8);
  out.word12 = e.u32(12);
  out.word16 = e.u32(16);
  out.inputType = e.i8(20);
  out.actionCode = e.i8(21);
  out.user = blockText(e, 22, 20, kTextReadKeepCaret);
  out.longForm = longForm();
  if (out.longForm) {
    out.word44 = e.u32(44);
    convertDetail(out.actionCode, e.sub(kDetailAt, kLogDetailSize), out.detail);
  }
  return TEAL_STATUS_OK;
}

}  // namespace qm::readers::teal
