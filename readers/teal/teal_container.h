// The Teal container: a 16-byte header, an enciphered directory of typed
// blocks with an information area and its CRC word, then the blocks. Reads
// the head from a byte source and hands out deciphered blocks; writes new
// containers and configuration files through a temporary file that gets its
// name only once it is complete.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "fileio/posix_file.h"
#include "readers/common/byte_source.h"

namespace qm::readers::teal {

inline constexpr std::size_t kHeaderSize = 16;
inline constexpr std::size_t kEntrySize = 16;
inline constexpr std::size_t kMinInformationSize = 38;
inline constexpr std::size_t kInformationRecordSize = 44;
inline constexpr std::size_t kConfigInformationSize = 42;
inline constexpr std::size_t kSerialWidth = 16;
inline constexpr std::size_t kMaxListedTypes = 10;

// Block types of the directory.
enum BlockType : std::uint32_t {
  kSignatureInfo = 1,
  kConfiguration = 2,
  kOperationLog = 3,
  kDisplayData = 4,
  kEventData = 5,
  kSignatureStatus = 6,
  kLoginInfo = 7,
  kNoObjectBlock = 8,
  kCombineInfo = 9,
  kCcSettings = 10,
};

// The mask bit of a block type; 0 for an unknown type.
std::int32_t maskBitOf(std::uint32_t type);

// A block's bytes are its size rounded up to 4, computed in 64 bits so that
// a size near 2^32 cannot wrap to 0.
constexpr std::uint64_t paddedSize(std::uint64_t size) { return (size + 3) & ~std::uint64_t{3}; }

struct DirectoryEntry {
  std::uint32_t type = 0;
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
  std::uint32_t word12 = 0;
  bool operator==(const DirectoryEntry&) const = default;
};

// The information area's fields in host order; zero beyond the area.
struct InformationRecord {
  std::array<char, kSerialWidth> serial{};
  std::uint32_t word16 = 0;
  std::uint32_t word28 = 0;
  std::uint16_t word32 = 0;
  std::uint8_t processType = 0;
  std::uint8_t saveType = 0;
  std::uint16_t compatibilityId = 0;
};

struct ContainerOpenResult {
  std::int32_t entryCount = 0;
  std::int32_t blockMask = 0;
  std::uint16_t formatWord = 0;
};

class TealContainer {
 public:
  TealContainer() = default;
  TealContainer(const TealContainer&) = delete;
  TealContainer& operator=(const TealContainer&) = delete;
  TealContainer(TealContainer&&) = default;
  TealContainer& operator=(TealContainer&&) = default;

  // Reads and checks the head: 0, 2 (no container header, negative count,
  // area below 38 bytes), 6 (already open) or 8 (head past the end). A CRC
  // mismatch only sets the CRC status.
  int open(std::unique_ptr<ByteSource> source, ContainerOpenResult& out);
  // The block of a directory entry deciphered, at its padded size or the
  // first `limit` bytes of it: 0, or 8 when the block does not lie inside
  // the file. Padding missing at the very end of the file reads as zeros.
  int readBlock(const DirectoryEntry& entry, std::vector<std::uint8_t>& out,
                std::uint64_t limit = UINT64_MAX) const;
  // Drops the source once every block is read; the head stays.
  void closeRead() { source_.reset(); }

  bool loaded() const { return loaded_; }
  int crcStatus() const { return crcStatus_; }
  const std::vector<DirectoryEntry>& directory() const { return directory_; }
  // 3 when no head is loaded.
  int information(InformationRecord& out) const;

  // Writes the head of a new container with `directory` (sizes and order as
  // given, offsets laid out here) to a temporary file beside `path`: 0, 6
  // when a container is being written, 13 when no file can be made, 9 when a
  // write fails. `types` receives the types in directory order, up to 10,
  // the rest -1.
  int beginWrite(const std::string& path, std::vector<DirectoryEntry> directory,
                 std::array<std::int32_t, kMaxListedTypes>& types);
  // The directory being written, with its offsets.
  const std::vector<DirectoryEntry>& pendingDirectory() const { return pending_->directory; }
  // The next block: `bytes` cut or zero-filled to the padded `size`,
  // enciphered from position 0. 0, or 9 (the write is then given up).
  int writeBlock(std::span<const std::uint8_t> bytes, std::uint32_t size);
  // Completes the file and names it: 0, 9, or 13 when the path and its
  // numbered variants all exist. Only now does the container take the new
  // header, key word and directory.
  int finishWrite();
  // Gives up the file being written; nothing is left on disk.
  void abortWrite() { pending_.reset(); }

  // Writes a configuration file whose one block is `data`: the configuration
  // data and its CRC word (`blockSize` bytes), padded to 4. 0, 9 or 13.
  static int writeConfiguration(const std::string& path, std::span<const std::uint8_t> data,
                                std::uint32_t blockSize, std::uint8_t kind,
                                const std::array<char, kSerialWidth>& serial, std::uint16_t compatibilityId);

 private:
  struct PendingWrite {
    std::string path;
    fileio::TemporaryFile file;
    std::array<std::uint8_t, kHeaderSize> header;
    std::vector<DirectoryEntry> directory;
    std::uint32_t key;
  };

  std::unique_ptr<ByteSource> source_;
  bool loaded_ = false;
  std::array<std::uint8_t, kHeaderSize> header_{};  // as stored
  std::uint32_t key_ = 0;
  std::vector<DirectoryEntry> directory_;
  std::vector<std::uint8_t> information_;  // deciphered, without the CRC word
  int crcStatus_ = -1;
  std::unique_ptr<PendingWrite> pending_;
};

}  // namespace qm::readers::teal
