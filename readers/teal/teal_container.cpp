/*
 * Parses a Teal container's head from a byte source and later hands out its deciphered blocks.
 * open must succeed first: it keeps the source, the stored header, the key word, the directory and
 * the information area, which readBlock and information then read. The directory, the area and the
 * CRC word form one cipher stream from position 0, while each block is deciphered alone from
 * position 0.
 */
#include "readers/teal/teal_container.h"

#include <algorithm>
#include <cstring>

#include "readers/common/byte_view.h"
#include "readers/common/cipher.h"
#include "readers/common/crc16.h"
#include "readers/teal/include/DllTealFileAccess.h"

namespace qm::readers::teal {
namespace {

constexpr char kLead[] = "u@KB";
constexpr std::uint8_t kFirstKind = '0', kSecondKind = '1';
constexpr std::uint16_t kFormatWord = 1;
constexpr std::size_t kKindAt = 5, kFormatAt = 6, kCountAt = 8, kInformationSizeAt = 10, kKeyAt = 12;
constexpr std::int32_t kMaskBase = 0x40000;
constexpr std::int32_t kMaskFirstKind = 0x7000000, kMaskSecondKind = 0x8000000;

}  // namespace

// open ORs these bits over every directory entry, so a repeated type sets its bit once and an
// unknown type adds nothing.
std::int32_t maskBitOf(std::uint32_t type) {
  switch (type) {
    case kSignatureInfo: return 0x10;
    case kConfiguration: return 0x08;
    case kOperationLog: return 0x20;
    case kDisplayData: return 0x02;
    case kEventData: return 0x01;
    case kSignatureStatus: return 0x40;
    case kLoginInfo: return 0x80;
    case kNoObjectBlock: return 0x100;
    case kCombineInfo: return 0x200;
    case kCcSettings: return 0x400;
    default: return 0;
  }
}

int TealContainer::open(std::unique_ptr<ByteSource> source, ContainerOpenResult& out) {
  if (source_ || loaded_) return TEAL_STATUS_ALREADY_OPEN;
  std::array<std::uint8_t, kHeaderSize> stored{};
  if (!source || !source->read(0, stored)) return TEAL_STATUS_CANNOT_READ;
  const ByteView header(stored, Endian::Big);
  // The header is accepted only with the four lead bytes, one of the two kind characters at offset
  // 5, and the format word big-endian at offset 6.
  if (std::memcmp(stored.data(), kLead, 4) != 0 || (stored[kKindAt] != kFirstKind && stored[kKindAt] != kSecondKind) ||
      header.u16(kFormatAt) != kFormatWord) {
    return TEAL_STATUS_UNKNOWN_FILE;
  }
  const std::int16_t count = header.i16(kCountAt);
  const std::int16_t informationSize = header.i16(kInformationSizeAt);
  if (count < 0 || informationSize < static_cast<std::int16_t>(kMinInformationSize)) {
    return TEAL_STATUS_UNKNOWN_FILE;
  }
  const std::uint32_t key = header.u32(kKeyAt);

  // The directory, the area and its CRC word: one stream, read in one piece.
  const std::size_t directoryBytes = kEntrySize * static_cast<std::size_t>(count);
  // Example: 3 entries and a 38-byte area read 48 + 38 + 2 = 88 bytes right after the 16-byte
  // header.
  std::vector<std::uint8_t> head(directoryBytes + static_cast<std::size_t>(informationSize) + 2);
  if (head.size() > source->size() - kHeaderSize || !source->read(kHeaderSize, head)) {
    return TEAL_STATUS_CANNOT_READ;
  }
  applyCipher(key, 0, head);

  const ByteView plain(head, Endian::Big);
  std::vector<DirectoryEntry> directory(static_cast<std::size_t>(count));
  std::int32_t mask = kMaskBase + (stored[kKindAt] == kFirstKind ? kMaskFirstKind : kMaskSecondKind);
  for (std::size_t i = 0; i < directory.size(); ++i) {
    const std::size_t at = i * kEntrySize;
    directory[i] = {plain.u32(at), plain.u32(at + 4), plain.u32(at + 8), plain.u32(at + 12)};
    mask |= maskBitOf(directory[i].type);
  }
  const std::size_t crcAt = head.size() - 2;
  std::uint16_t crc = crc16Update(kCrc16Start, stored.size(), stored.data());
  crc = crc16Update(crc, crcAt, head.data());

  source_ = std::move(source);
  loaded_ = true;
  header_ = stored;
  key_ = key;
  directory_ = std::move(directory);
  information_.assign(head.begin() + static_cast<std::ptrdiff_t>(directoryBytes),
                      head.begin() + static_cast<std::ptrdiff_t>(crcAt));
  // The CRC word alone is little-endian. A match gives 0 and a mismatch 1, while -1 stays only on
  // a container never opened.
  crcStatus_ = crc == plain.u16le(crcAt) ? 0 : 1;
  out = {count, mask, kFormatWord};
  return TEAL_STATUS_OK;
}

int TealContainer::readBlock(const DirectoryEntry& entry, std::vector<std::uint8_t>& out,
                             std::uint64_t limit) const {
  if (!source_) return TEAL_STATUS_CANNOT_READ;
  const std::uint64_t fileSize = source_->size();
  if (entry.offset > fileSize || entry.size > fileSize - entry.offset) return TEAL_STATUS_CANNOT_READ;
  // The padded size, cut to limit, is zero-filled before reading. Only bytes inside the file are
  // read and deciphered, so missing padding stays 0.
  out.assign(std::min(paddedSize(entry.size), limit), 0);
  const std::size_t present = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), fileSize - entry.offset));
  const std::span<std::uint8_t> stored(out.data(), present);
  if (!source_->read(entry.offset, stored)) return TEAL_STATUS_CANNOT_READ;
  applyCipher(key_, 0, stored);
  return TEAL_STATUS_OK;
}

int TealContainer::information(InformationRecord& out) const {
  if (!loaded_) return TEAL_STATUS_NO_RECORD;
  std::array<std::uint8_t, kInformationRecordSize> record{};
  // At most 44 bytes are copied into a zeroed record, so an area of 38 to 43 bytes reads its last
  // fields as 0.
  std::memcpy(record.data(), information_.data(), std::min(record.size(), information_.size()));
  const ByteView area(record, Endian::Big);
  std::memcpy(out.serial.data(), record.data(), kSerialWidth);
  out.word16 = area.u32(16);
  out.word28 = area.u32(28);
  out.word32 = area.u16(32);
  out.processType = area.u8(34);
  out.saveType = area.u8(35);
  out.compatibilityId = area.u16(36);
  return TEAL_STATUS_OK;
}

}  // namespace qm::readers::teal
