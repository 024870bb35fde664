/*
 * Builds the Teal block objects. Each constructor takes the deciphered block image, works out
 * where its CRC-16 word lies and checks it once, so crcStatus answers for the bytes as they were
 * at construction. Counted blocks get their count and entry size from a form function, then clip
 * the count to the entries that fit after the 8-byte head. A clipped count is reported as a
 * mismatch without computing the CRC.
 */
#include "readers/teal/teal_blocks.h"

#include <algorithm>
#include <cstring>

#include "readers/common/byte_order.h"
#include "readers/common/crc16.h"
#include "readers/common/reader_profile.h"
#include "readers/dataimage/data_image_fields.h"

namespace qm::readers::teal {
namespace {

constexpr std::size_t kCcSettingEntry = 32;

CountedBlock::Form ccSettingForm(const ByteView& block) {
  return {block.has(0, 2) ? block.u16(0) : 0u, kCcSettingEntry};
}

}  // namespace

int crcStatusAt(const BlockImage& block, std::uint64_t at) {
  // Testing at > size first keeps size - at from wrapping. The CRC covers bytes 0 to at - 1 and is
  // compared little-endian, unlike the big-endian view.
  if (at > block.size || block.size - at < 2) return 1;
  const std::uint16_t crc = crc16Update(kCrc16Start, static_cast<std::size_t>(at), block.bytes.data());
  return crc == block.view().u16le(static_cast<std::size_t>(at)) ? 0 : 1;
}

void storeCrcAt(BlockImage& block, std::uint64_t at) {
  if (at > block.size || block.size - at < 2) return;
  const std::uint16_t crc = crc16Update(kCrc16Start, static_cast<std::size_t>(at), block.bytes.data());
  storeUnsigned(block.bytes.data() + at, crc, Endian::Little);
}

std::string blockText(const ByteView& block, std::size_t offset, std::size_t width, std::uint32_t optionWord) {
  std::string text = dataimage::recorderTextOf(block, offset, width, kTealProfile, optionWord);
  text.resize(std::strlen(text.c_str()));  // trimmed blanks became NULs
  return text;
}

CountedBlock::CountedBlock(BlockImage image, Form (*formOf)(const ByteView& block)) : image_(std::move(image)) {
  const Form form = formOf(image_.view());
  entrySize_ = form.entrySize;
  const std::uint64_t room = image_.size > kCountedHead ? image_.size - kCountedHead : 0;
  // The entry size must be nonzero. For example, 32-byte entries in a 72-byte block leave room for
  // 2, so a stored 5 gives count 2 and status 1.
  count_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(form.count, room / entrySize_));
  crcStatus_ = count_ == form.count ? crcStatusAt(image_, crcOffset()) : 1;
}

CcSettingBlock::CcSettingBlock(BlockImage image) : CountedBlock(std::move(image), ccSettingForm) {}

TrailingCrcBlock::TrailingCrcBlock(BlockImage image) : image_(std::move(image)) {
  crcStatus_ = crcStatusAt(image_, crcOffset());
}

}  // namespace qm::readers::teal
