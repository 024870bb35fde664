/*
 * Implements the shared steps of every typed block: the checksum over the last two bytes, reading
 * and writing the block, the common header checks and in-place byte swaps. A read checks the size,
 * grows the buffer, deciphers, lets the derived parse() accept the bytes, checks the checksum, and
 * only then swaps to host order. A write runs the other way and swaps back to host order
 * afterwards, so getters always see host order.
 */
#include "readers/sorrel/sorrel_block.h"

#include <algorithm>
#include <span>

#include "readers/common/cipher.h"
#include "readers/common/crc16.h"
#include "readers/sorrel/sorrel_sections.h"

namespace qm::readers::sorrel {
namespace {

constexpr std::size_t kCrcSize = 2;

}  // namespace

bool CSorrelBlock::checkCrc() const {
  // A block too short to hold a checksum counts as mismatched.
  if (used_ < kCrcSize) return false;
  const std::size_t covered = used_ - kCrcSize;
  // The checksum covers every byte before the last two and is stored little-endian. It is tested
  // on the deciphered bytes before any swap to host order.
  return crc16Update(kCrc16Start, covered, buffer_.data()) == bytes().u16le(covered);
}

void CSorrelBlock::updateCrc() {
  // A block too short for a checksum is written as it stands.
  if (used_ < kCrcSize) return;
  const std::size_t covered = used_ - kCrcSize;
  const std::uint16_t crc = crc16Update(kCrc16Start, covered, buffer_.data());
  buffer_[covered] = static_cast<std::uint8_t>(crc);
  buffer_[covered + 1] = static_cast<std::uint8_t>(crc >> 8);
}

int CSorrelBlock::read(const ByteSource& file, std::uint64_t offset, std::uint32_t blockSize, std::uint32_t key) {
  // The size test is written as blockSize > size − offset, so offset + blockSize cannot overflow.
  if (blockSize < kBlockHeadSize || offset > file.size() || blockSize > file.size() - offset) return 1;
  const std::size_t needed = bufferSize(blockSize);
  // The buffer is only reallocated when too small, and the old contents are dropped instead of
  // copied. A derived class may ask for more room than blockSize.
  if (buffer_.size() < needed) {
    buffer_.clear();
    buffer_.shrink_to_fit();
    buffer_.resize(needed);
  }
  if (!file.read(offset, std::span(buffer_.data(), blockSize))) return 1;
  used_ = blockSize;
  // The cipher starts at position 0 of the block, so every block is deciphered on its own.
  if (key != 0) applyCipher(key, 0, std::span(buffer_.data(), used_));
  // A refused block is cleared, so holdsData is false afterwards.
  if (parse() != 0) {
    clear();
    return 1;
  }
  crcError_ = checkCrc() ? 0 : 1;
  if (bigEndian()) toHostOrder();
  return 0;
}

void CSorrelBlock::write(std::vector<std::uint8_t>& out, std::uint32_t key) {
  // The block returns to file order before the checksum, so the checksum covers the bytes as they
  // are written.
  if (bigEndian()) toFileOrder();
  // A block read with a checksum mismatch keeps the checksum it came with.
  if (dirty_ && crcError_ == 0) updateCrc();
  const std::size_t start = out.size();
  out.insert(out.end(), buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(used_));
  if (key != 0) applyCipher(key, 0, std::span(out).subspan(start));
  if (bigEndian()) toHostOrder();
}

bool CSorrelBlock::headAccepted(std::size_t minimum, bool strict, bool sizeWord) const {
  // With strict, the used size must exceed minimum; otherwise it only has to reach it.
  if (strict ? used_ <= minimum : used_ < minimum) return false;
  if (used_ < kBlockHeadSize) return false;
  const ByteView v = fileView();
  // The version word at offset 8 is read in the file's byte order.
  if (!versionAccepted(v.u32(8), kBlockVersionLimit)) return false;
  return !sizeWord || v.u32(0) == used_;
}

void CSorrelBlock::swap16(std::size_t offset) {
  std::uint8_t* p = buffer_.data() + offset;
  std::swap(p[0], p[1]);
}

void CSorrelBlock::swap32(std::size_t offset) {
  std::uint8_t* p = buffer_.data() + offset;
  std::reverse(p, p + 4);
}

void CSorrelBlock::swapTime(std::size_t offset) {
  // Only time form 1 swaps: the 4-byte seconds, then two 16-bit halves.
  if (timeForm_ != 1) return;
  swap32(offset);
  swap16(offset + 4);
  swap16(offset + 6);
}

}  // namespace qm::readers::sorrel
