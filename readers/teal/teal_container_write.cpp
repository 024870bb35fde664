// The writing side of the container: new containers and configuration
// files. A file is written whole under a temporary name in the target's
// folder and then given the first free name of the path and its numbered
// variants, so that a failed write leaves nothing behind and nothing is
// ever replaced.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string_view>

#include "readers/common/byte_order.h"
#include "readers/common/cipher.h"
#include "readers/common/crc16.h"
#include "readers/teal/include/DllTealFileAccess.h"
#include "readers/teal/teal_container.h"

namespace qm::readers::teal {
namespace {

constexpr char kTemporaryPrefix[] = ".teal-";
constexpr std::size_t kCountAt = 8, kInformationSizeAt = 10, kKeyAt = 12;
constexpr int kNumberedVariants = 10;
constexpr std::uint32_t kConfigurationOffset = 76;
constexpr std::uint8_t kConfigurationHead[] = {'u', '@', 'K', 'B', 0};
constexpr std::uint16_t kFormatWord = 1;
constexpr std::size_t kCompatibilityAt = 36;

// Any non-zero value: key word 0 would store the container plain.
std::uint32_t newKeyWord() {
  // One static device serves every call, and a zero draw is redrawn.
  static std::random_device device;
  std::uint32_t key = 0;
  while (key == 0) key = device();
  return key;
}

bool writeBytes(const fileio::TemporaryFile& file, std::span<const std::uint8_t> bytes) {
  return fileio::writeAll(file.fd(), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<fileio::TemporaryFile> temporaryBeside(const std::string& path) {
  const std::filesystem::path target(path);
  // A path with no folder part puts the temporary file in the current directory, so it always lies
  // in the target's folder.
  return fileio::TemporaryFile::create(target.has_parent_path() ? target.parent_path() : std::filesystem::path("."),
                                       kTemporaryPrefix);
}

// Syncs the complete file and links it under the path, else under the path
// with "0" to "9" appended, never replacing a file.
int publish(fileio::TemporaryFile& file, const std::string& path) {
  // Syncing and closing come before any name is given, so a published name never shows a partly
  // written file.
  if (!fileio::syncFile(file.fd()) || !file.close()) return TEAL_STATUS_CANNOT_WRITE;
  for (int variant = -1; variant < kNumberedVariants; ++variant) {
    // Variant -1 is the path itself, and 0 to 9 append one digit, so "a.dat" is followed by
    // "a.dat0" up to "a.dat9".
    const std::string name = variant < 0 ? path : path + static_cast<char>('0' + variant);
    if (fileio::linkNew(file.path(), name)) return TEAL_STATUS_OK;
    // Only an existing name moves on to the next variant. Any other link failure ends the search
    // at once.
    if (errno != EEXIST) return TEAL_STATUS_CANNOT_CREATE;
  }
  return TEAL_STATUS_CANNOT_CREATE;
}

// Stores the four entry fields big-endian at offsets 0, 4, 8 and 12, the layout open reads back.
void putEntry(std::uint8_t* at, const DirectoryEntry& entry) {
  storeUnsigned(at, entry.type, Endian::Big);
  storeUnsigned(at + 4, entry.offset, Endian::Big);
  storeUnsigned(at + 8, entry.size, Endian::Big);
  storeUnsigned(at + 12, entry.word12, Endian::Big);
}

// Header, directory and area with the CRC over their plain bytes, the
// directory and area then enciphered as one stream.
std::vector<std::uint8_t> headBytes(const std::array<std::uint8_t, kHeaderSize>& header,
                                    const std::vector<DirectoryEntry>& directory,
                                    std::span<const std::uint8_t> information, std::uint32_t key) {
  std::vector<std::uint8_t> head(kHeaderSize + kEntrySize * directory.size() + information.size() + 2);
  std::memcpy(head.data(), header.data(), kHeaderSize);
  for (std::size_t i = 0; i < directory.size(); ++i) putEntry(head.data() + kHeaderSize + i * kEntrySize, directory[i]);
  const std::size_t crcAt = head.size() - 2;
  std::memcpy(head.data() + crcAt - information.size(), information.data(), information.size());
  // The CRC runs over the plain bytes from the first header byte up to the CRC word and is stored
  // little-endian. The cipher then covers everything after the header, CRC word included, so the
  // header stays plain.
  storeUnsigned(head.data() + crcAt, crc16Update(kCrc16Start, crcAt, head.data()), Endian::Little);
  applyCipher(key, 0, std::span(head).subspan(kHeaderSize));
  return head;
}

}  // namespace

int TealContainer::beginWrite(const std::string& path, std::vector<DirectoryEntry> directory,
                              std::array<std::int32_t, kMaxListedTypes>& types) {
  if (pending_) return TEAL_STATUS_ALREADY_OPEN;
  if (!loaded_) return TEAL_STATUS_NO_RECORD;
  // Blocks start where the head ends. Example: 2 entries and a 44-byte area give 16 + 32 + 44 + 2
  // = 94, and a first block of size 5 pads to 8, so the second starts at 102.
  std::uint64_t offset = kHeaderSize + kEntrySize * directory.size() + information_.size() + 2;
  for (DirectoryEntry& entry : directory) {
    // An offset beyond the 32-bit field refuses the write before any temporary file is made.
    if (offset > UINT32_MAX) return TEAL_STATUS_CANNOT_WRITE;
    entry.offset = static_cast<std::uint32_t>(offset);
    offset += paddedSize(entry.size);
  }
  auto file = temporaryBeside(path);
  if (!file) return TEAL_STATUS_CANNOT_CREATE;

  const std::uint32_t key = newKeyWord();
  // Lead, kind and format bytes come from the loaded header. Only the count, area size and key
  // word change, and the loaded area is written unchanged.
  std::array<std::uint8_t, kHeaderSize> header = header_;
  storeUnsigned(header.data() + kCountAt, static_cast<std::uint16_t>(directory.size()), Endian::Big);
  storeUnsigned(header.data() + kInformationSizeAt, static_cast<std::uint16_t>(information_.size()), Endian::Big);
  storeUnsigned(header.data() + kKeyAt, key, Endian::Big);
  if (!writeBytes(*file, headBytes(header, directory, information_, key))) return TEAL_STATUS_CANNOT_WRITE;

  // Unused slots stay -1. Beyond 10 entries, only the first 10 types are listed.
  types.fill(-1);
  for (std::size_t i = 0; i < directory.size() && i < types.size(); ++i) {
    types[i] = static_cast<std::int32_t>(directory[i].type);
  }
  // The laid-out offsets hold only if writeBlock is then called once per entry, in directory
  // order, with each entry's size.
  pending_ = std::make_unique<PendingWrite>(PendingWrite{path, std::move(*file), header, std::move(directory), key});
  return TEAL_STATUS_OK;
}

int TealContainer::writeBlock(std::span<const std::uint8_t> bytes, std::uint32_t size) {
  if (!pending_) return TEAL_STATUS_CANNOT_WRITE;
  // Longer bytes are cut and shorter ones zero-filled: size 6 with 10 bytes writes the first 8,
  // enciphered alone from position 0.
  std::vector<std::uint8_t> block(paddedSize(size), 0);
  const std::size_t present = std::min(block.size(), bytes.size());
  if (present > 0) std::memcpy(block.data(), bytes.data(), present);
  applyCipher(pending_->key, 0, block);
  if (!writeBytes(pending_->file, block)) {
    // Dropping the pending state makes later writeBlock and finishWrite calls fail with
    // TEAL_STATUS_CANNOT_WRITE.
    pending_.reset();
    return TEAL_STATUS_CANNOT_WRITE;
  }
  return TEAL_STATUS_OK;
}

int TealContainer::finishWrite() {
  if (!pending_) return TEAL_STATUS_CANNOT_WRITE;
  const int status = publish(pending_->file, pending_->path);
  // Only a published file replaces header, key word and directory. source_ and information_ are
  // left as they were, and the pending state is dropped either way.
  if (status == TEAL_STATUS_OK) {
    header_ = pending_->header;
    key_ = pending_->key;
    directory_ = std::move(pending_->directory);
  }
  pending_.reset();
  return status;
}

int TealContainer::writeConfiguration(const std::string& path, std::span<const std::uint8_t> data,
                                      std::uint32_t blockSize, std::uint8_t kind,
                                      const std::array<char, kSerialWidth>& serial, std::uint16_t compatibilityId) {
  std::array<std::uint8_t, kHeaderSize> header{};
  // Offset 4 stays 0 from the head bytes. The kind goes to offset 5 and the format word big-endian
  // to offset 6.
  std::memcpy(header.data(), kConfigurationHead, sizeof kConfigurationHead);
  header[5] = kind;
  storeUnsigned(header.data() + 6, kFormatWord, Endian::Big);
  const std::uint32_t key = newKeyWord();
  storeUnsigned(header.data() + kCountAt, std::uint16_t{1}, Endian::Big);
  storeUnsigned(header.data() + kInformationSizeAt, static_cast<std::uint16_t>(kConfigInformationSize), Endian::Big);
  storeUnsigned(header.data() + kKeyAt, key, Endian::Big);
  std::array<std::uint8_t, kConfigInformationSize> information{};
  std::memcpy(information.data(), serial.data(), kSerialWidth);
  storeUnsigned(information.data() + kCompatibilityAt, compatibilityId, Endian::Big);
  // The lone entry's offset 76 is the end of the head: 16 + 16 + 42 + 2.
  const std::vector<std::uint8_t> head =
      headBytes(header, {{kConfiguration, kConfigurationOffset, blockSize, 0}}, information, key);

  // The block is data exactly as given, enciphered alone from position 0. blockSize only goes into
  // the entry.
  std::vector<std::uint8_t> block(data.begin(), data.end());
  applyCipher(key, 0, block);
  auto file = temporaryBeside(path);
  if (!file) return TEAL_STATUS_CANNOT_CREATE;
  if (!writeBytes(*file, head) || !writeBytes(*file, block)) return TEAL_STATUS_CANNOT_WRITE;
  return publish(*file, path);
}

}  // namespace qm::readers::teal
