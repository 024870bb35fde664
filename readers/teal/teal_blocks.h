// The block objects of a Teal container: each keeps its deciphered bytes,
// checks its CRC word when it is built and answers the queries on it.
// Counted blocks hand out only the entries that fit their size; a count
// that does not fit is reported as a CRC mismatch. Nothing outside a
// block's size is read.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "readers/common/byte_view.h"
#include "readers/dataimage/data_image_outputs.h"
#include "readers/dataimage/data_image_parser.h"

namespace qm::readers::teal {

using dataimage::ImageTime;

inline constexpr std::size_t kCountedHead = 8;
inline constexpr std::size_t kLogDetailSize = 13;
inline constexpr std::uint8_t kUserDisabled = 2;

// A block as read: its bytes at the padded size, and its size.
struct BlockImage {
  std::vector<std::uint8_t> bytes;
  std::uint32_t size = 0;
  // The `size` bytes, big-endian.
  ByteView view() const { return ByteView(std::span(bytes.data(), size), Endian::Big); }
};

// 0 when the CRC word at `at` matches the bytes before it, 1 when it does
// not or lies outside the block.
int crcStatusAt(const BlockImage& block, std::uint64_t at);
// Stores that CRC word at `at` when it lies inside the block.
void storeCrcAt(BlockImage& block, std::uint64_t at);
// A text field of a block, converted under the option word.
std::string blockText(const ByteView& block, std::size_t offset, std::size_t width, std::uint32_t optionWord);

// What the counted blocks share: entry count at 0, entries from 8, the CRC
// word right behind the entries.
class CountedBlock {
 public:
  // The stored count and the entry size, as the block's own head says.
  struct Form {
    std::uint64_t count;
    std::size_t entrySize;
  };
  CountedBlock(BlockImage image, Form (*formOf)(const ByteView& block));
  CountedBlock(const CountedBlock&) = delete;
  CountedBlock& operator=(const CountedBlock&) = delete;
  CountedBlock(CountedBlock&&) = default;
  CountedBlock& operator=(CountedBlock&&) = default;

  const BlockImage& image() const { return image_; }
  std::uint32_t count() const { return count_; }
  std::size_t entrySize() const { return entrySize_; }
  int crcStatus() const { return crcStatus_; }
  bool hasEntry(std::int32_t index) const { return index >= 0 && static_cast<std::uint32_t>(index) < count_; }
  std::size_t entryOffset(std::int32_t index) const { return kCountedHead + entrySize_ * static_cast<std::size_t>(index); }
  std::uint64_t crcOffset() const { return kCountedHead + std::uint64_t{entrySize_} * count_; }
  ByteView entry(std::int32_t index) const { return image_.view().sub(entryOffset(index), entrySize_); }

 private:
  BlockImage image_;
  std::size_t entrySize_;
  std::uint32_t count_;
  int crcStatus_;
};

struct SignInEntry {
  std::int32_t inUse = 0;
  std::int32_t byte1 = 0;
  std::string userName;
  std::string userId;
  std::int32_t userState = 0;
  std::string entryText;
};

// Type 1: who may sign. Entries of 36 bytes, or 40 when byte 3 is above 1.
class SignatureInfoBlock : public CountedBlock {
 public:
  explicit SignatureInfoBlock(BlockImage image);
  std::int32_t byte2() const;
  std::size_t stateOffset() const;
  int getEntry(std::int32_t index, SignInEntry& out) const;
};

struct SignatureEntry {
  std::int32_t status = 0;
  std::string signer;
  std::string comment;
  ImageTime time;
  std::string text;
};

// Type 6: the signatures given, 128-byte entries.
class SignatureStatusBlock : public CountedBlock {
 public:
  explicit SignatureStatusBlock(BlockImage image);
  int getEntry(std::int32_t index, SignatureEntry& out) const;
};

struct LogEntry {
  ImageTime time;
  std::uint32_t sequence = 0;
  std::uint32_t word12 = 0;
  std::uint32_t word16 = 0;
  std::int32_t inputType = 0;
  std::int32_t actionCode = 0;
  std::string user;
  bool longForm = false;  // only then are word44 and detail set
  std::uint32_t word44 = 0;
  std::array<char, kLogDetailSize> detail{};
};

// Type 3: the operation log, 44-byte entries with a 16-bit count, or
// 64-byte entries with a 32-bit count when byte 4 is not 0.
class OperationLogBlock : public CountedBlock {
 public:
  explicit OperationLogBlock(BlockImage image);
  bool longForm() const { return entrySize() == kLongEntry; }
  int getEntry(std::int32_t index, LogEntry& out) const;

  static constexpr std::size_t kShortEntry = 44;
  static constexpr std::size_t kLongEntry = 64;
};

// Type 10: CC settings, 32-byte entries, handed out only as the object.
class CcSettingBlock : public CountedBlock {
 public:
  explicit CcSettingBlock(BlockImage image);
};

// What the blocks with the CRC word in their last two bytes share.
class TrailingCrcBlock {
 public:
  explicit TrailingCrcBlock(BlockImage image);
  TrailingCrcBlock(const TrailingCrcBlock&) = delete;
  TrailingCrcBlock& operator=(const TrailingCrcBlock&) = delete;
  TrailingCrcBlock(TrailingCrcBlock&&) = default;
  TrailingCrcBlock& operator=(TrailingCrcBlock&&) = default;

  const BlockImage& image() const { return image_; }
  int crcStatus() const { return crcStatus_; }
  // The offset of the CRC word; the block's size when it has none.
  std::uint64_t crcOffset() const { return image_.size < 2 ? image_.size : image_.size - 2; }

 private:
  BlockImage image_;
  int crcStatus_;
};

struct ConfigInfo {
  std::int32_t typeWord = 0;
  std::uint32_t word8 = 0;
  std::string serial;
  std::uint32_t informationWord16 = 0;
  std::uint32_t word60 = 0;
  std::string text;
  std::int32_t byte128 = 0;
  std::int32_t byte129 = 0;
  std::string user;
  ImageTime time;
  std::uint32_t informationWord28 = 0;
  std::string secondText;
};

// Type 2: the recorder's configuration as stored.
class ConfigurationBlock : public TrailingCrcBlock {
 public:
  using TrailingCrcBlock::TrailingCrcBlock;
  // The block's own fields; the container's words are the caller's.
  void getFields(ConfigInfo& out) const;
};

// Type 7: the recorder's user table; byte 272 + i is the state of user i.
class LoginInfoBlock : public TrailingCrcBlock {
 public:
  using TrailingCrcBlock::TrailingCrcBlock;
  static constexpr std::size_t kStateTable = 272;
  // Whether user i's state byte lies in the table, before the CRC word.
  bool hasUserState(std::int32_t index) const;
};

struct FileBlockInfo {
  std::int32_t byte1 = 0;
  ImageTime start;
  ImageTime end;
  std::uint32_t firstSerial = 0;
  std::uint32_t lastSerial = 0;
  std::uint32_t length = 0;
};

// A run of positions that one file block covers (mapped to `target`, a
// data index), or that none covers.
struct CombineSegment {
  bool covered = false;
  std::int64_t target = 0;
  std::int64_t length = 0;
};

// Type 9: how the file was joined from several recordings.
class CombineInfoBlock : public TrailingCrcBlock {
 public:
  explicit CombineInfoBlock(BlockImage image);
  std::uint32_t count() const { return count_; }
  int crcStatus() const { return countFits_ ? TrailingCrcBlock::crcStatus() : 1; }
  bool anyCounted() const;
  int getFileBlock(std::int32_t index, FileBlockInfo& out) const;
  // Logical serial to file serial: true when a file block's logical range
  // holds s + 1.
  bool logicalToFile(std::uint32_t serial, std::uint32_t& out) const;
  // The run from the 1-based position p, at most `limit` long, over which
  // the covering file block (the first that encloses a position) stays the same.
  CombineSegment segmentAt(std::int64_t position, std::int64_t limit) const;

 private:
  static constexpr std::size_t kEntry = 64;
  ByteView entry(std::uint32_t index) const;
  std::int64_t firstSerial(std::uint32_t index) const;
  std::int64_t lastSerial(std::uint32_t index) const;

  std::uint32_t count_ = 0;
  bool countFits_ = true;
};

// Types 4 and 5: the data image, kept for the parser and for writing back.
struct DataBlockHolder {
  std::uint32_t type = 0;
  BlockImage image;
};

}  // namespace qm::readers::teal
