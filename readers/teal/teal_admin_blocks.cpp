// The configuration, login-information and combine-information blocks.
#include <algorithm>
#include <array>
#include <cstring>

#include "readers/common/reader_profile.h"
#include "readers/common/recorder_text.h"
#include "readers/dataimage/data_image_fields.h"
#include "readers/teal/include/DllTealFileAccess.h"
#include "readers/teal/teal_blocks.h"

namespace qm::readers::teal {
namespace {

constexpr std::size_t kConfigFields = 176;  // what the configuration query reads
constexpr std::uint8_t kFirstKind = '0';
constexpr std::int32_t kFirstKindTypeWord = 0x07040008, kSecondKindTypeWord = 0x08040008;
constexpr std::size_t kCombineHead = 8;
constexpr std::uint8_t kCountedFileBlock = 0x10;

}  // namespace

// The 176 bytes end with the last field, the second text from 160 to 176. The type word is the
// first-kind word only when byte 5 is '0'; any other byte gives the second-kind word.
void ConfigurationBlock::getFields(ConfigInfo& out) const {
  // Fields beyond a short block read as zeros.
  std::array<std::uint8_t, kConfigFields> record{};
  const std::size_t present = std::min<std::size_t>(record.size(), image().size);
  if (present > 0) std::memcpy(record.data(), image().bytes.data(), present);
  const ByteView c(record, Endian::Big);
  out.typeWord = c.u8(5) == kFirstKind ? kFirstKindTypeWord : kSecondKindTypeWord;
  out.word8 = c.u16(8);
  out.serial = c.text(12, 16);
  out.word60 = c.u32(60);
  out.text = blockText(c, 64, 64, kTextReadUsual);
  out.byte128 = c.u8(128);
  out.byte129 = c.u8(129);
  out.user = blockText(c, 130, 20, kTextReadUsual);
  out.time = dataimage::stampTimeOf(c, 152, kTealProfile);
  out.secondText = blockText(c, 160, 16, kTextReadUsual);
}

// The 64-bit sum cannot wrap. For a 300-byte block the CRC word sits at 298, so users 0 to 25 have
// a state byte (272 + 25 = 297).
bool LoginInfoBlock::hasUserState(std::int32_t index) const {
  return index >= 0 && kStateTable + static_cast<std::uint64_t>(index) < crcOffset();
}

// The stored count is 0 when the block is under 4 bytes. It is clipped to the 64-byte entries that
// fit between the 8-byte head and the CRC word, and a clipped count makes crcStatus answer 1. For
// example, a 200-byte block has 190 bytes of room, so a stored 3 becomes 2.
CombineInfoBlock::CombineInfoBlock(BlockImage image) : TrailingCrcBlock(std::move(image)) {
  const ByteView block = this->image().view();
  const std::uint64_t stored = block.has(0, 4) ? block.u32(0) : 0;
  const std::uint64_t room = crcOffset() > kCombineHead ? crcOffset() - kCombineHead : 0;
  count_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(stored, room / kEntry));
  countFits_ = count_ == stored;
}

ByteView CombineInfoBlock::entry(std::uint32_t index) const {
  return image().view().sub(kCombineHead + std::size_t{index} * kEntry, kEntry);
}
std::int64_t CombineInfoBlock::firstSerial(std::uint32_t index) const { return entry(index).u32(12); }
std::int64_t CombineInfoBlock::lastSerial(std::uint32_t index) const { return entry(index).u32(24); }

bool CombineInfoBlock::anyCounted() const {
  for (std::uint32_t i = 0; i < count_; ++i) {
    if (entry(i).u8(0) == kCountedFileBlock) return true;
  }
  return false;
}

// The length counts both ends, so first 100 and last 149 give 50.
int CombineInfoBlock::getFileBlock(std::int32_t index, FileBlockInfo& out) const {
  if (index < 0 || static_cast<std::uint32_t>(index) >= count_) return TEAL_STATUS_NO_RECORD;
  const ByteView e = entry(static_cast<std::uint32_t>(index));
  out.byte1 = e.u8(1);
  out.start = dataimage::stampTimeOf(e, 4, kTealProfile);
  out.firstSerial = e.u32(12);
  out.end = dataimage::stampTimeOf(e, 16, kTealProfile);
  out.lastSerial = e.u32(24);
  out.length = out.lastSerial - out.firstSerial + 1;
  return TEAL_STATUS_OK;
}

// The search runs in int64 so that serial 0xFFFFFFFF plus one does not wrap. The earliest entry
// whose logical range (words 40 and 44) holds serial + 1 wins. For example, logical 1 at file
// serial 100 maps serial 0 to 0 + 100 - 1 = 99.
bool CombineInfoBlock::logicalToFile(std::uint32_t serial, std::uint32_t& out) const {
  const std::int64_t wanted = std::int64_t{serial} + 1;
  for (std::uint32_t i = 0; i < count_; ++i) {
    const ByteView e = entry(i);
    if (wanted >= e.u32(40) && wanted <= e.u32(44)) {
      out = serial + e.u32(12) - e.u32(40);
      return true;
    }
  }
  return false;
}

// Entries that start after the position cut the run just before their first serial. For example,
// position 120 with limit 100 and an entry over 100 to 149 with logical start 1 gives target 120 +
// 1 - 100 - 1 = 20 and length 30. Position 10 before that entry gives an uncovered run of 90.
CombineSegment CombineInfoBlock::segmentAt(std::int64_t position, std::int64_t limit) const {
  // The covering block, and where an earlier block (which would win) or,
  // for an uncovered run, any block starts to cover.
  std::int64_t end = position + limit - 1;
  for (std::uint32_t i = 0; i < count_; ++i) {
    const std::int64_t first = firstSerial(i);
    if (first <= position && position <= lastSerial(i)) {
      end = std::min(end, lastSerial(i));
      const std::int64_t logical = entry(i).u32(40);
      return {true, position + logical - first - 1, end - position + 1};
    }
    if (first > position) end = std::min(end, first - 1);
  }
  return {false, 0, end - position + 1};
}

}  // namespace qm::readers::teal
