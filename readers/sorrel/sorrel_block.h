// The base of the typed blocks of a Sorrel block file: owns the block's
// bytes, reads them (deciphered, validated, checked, brought to host order)
// and writes them back (file order, checksums, enciphered). A derived class
// knows one block's layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "readers/common/byte_source.h"
#include "readers/common/byte_view.h"

namespace qm::readers::sorrel {

inline constexpr std::size_t kBlockHeadSize = 16;
inline constexpr std::uint32_t kBlockVersionLimit = 0x1000000;

// Getter results of the blocks.
inline constexpr std::int32_t kBlockOk = 0, kBlockEmpty = 3, kBlockIndex = 8;

class CSorrelBlock {
 public:
  CSorrelBlock() = default;
  CSorrelBlock(const CSorrelBlock&) = delete;
  CSorrelBlock& operator=(const CSorrelBlock&) = delete;
  virtual ~CSorrelBlock() = default;

  virtual void clear() { used_ = 0; }
  virtual bool checkCrc() const;
  virtual void updateCrc();
  // 0 valid, 1 refused; reads multi-byte fields through the byte order.
  virtual int parse() { return 0; }
  virtual void toHostOrder() {}
  virtual void toFileOrder() {}
  virtual std::size_t bufferSize(std::size_t blockSize) const { return blockSize; }

  // Reads the block of `blockSize` bytes at `offset` of the file, under the
  // cipher key word (0: plain). 0, or 1 for a short read or a refused block.
  // A size below the block header or past the file is refused before any
  // allocation.
  int read(const ByteSource& file, std::uint64_t offset, std::uint32_t blockSize, std::uint32_t key);
  // Appends the block in file order, enciphered under `key`; the buffer is
  // in host order again afterwards.
  void write(std::vector<std::uint8_t>& out, std::uint32_t key);

  void setByteOrder(std::int32_t order) { byteOrder_ = order; }
  std::int32_t byteOrder() const { return byteOrder_; }
  void setTimeForm(std::int32_t form) { timeForm_ = form; }
  void setDirty(bool dirty) { dirty_ = dirty; }
  bool dirty() const { return dirty_; }
  std::int32_t crcError() const { return crcError_; }
  std::size_t usedSize() const { return used_; }
  bool holdsData() const { return used_ != 0; }
  // The block's bytes as they stand (host order after a read).
  ByteView bytes() const { return ByteView({buffer_.data(), used_}); }

 protected:
  bool bigEndian() const { return byteOrder_ == 1; }
  std::int32_t timeForm() const { return timeForm_; }
  // The bytes read through the file's order (parse, toFileOrder).
  ByteView fileView() const { return ByteView({buffer_.data(), used_}, bigEndian() ? Endian::Big : Endian::Little); }
  // Common checks: the used size against `minimum` (above it when `strict`),
  // the block version, and with `sizeWord` the block size word against the
  // used size.
  bool headAccepted(std::size_t minimum, bool strict, bool sizeWord) const;

  // In-place byte swaps at a block offset; times only with time form 1.
  void swap16(std::size_t offset);
  void swap32(std::size_t offset);
  void swapTime(std::size_t offset);

  std::uint8_t* data() { return buffer_.data(); }
  std::vector<std::uint8_t>& buffer() { return buffer_; }
  void setUsedSize(std::size_t used) { used_ = used; }

 private:
  std::vector<std::uint8_t> buffer_;
  std::size_t used_ = 0;
  std::int32_t byteOrder_ = 1;
  std::int32_t timeForm_ = 0;
  bool dirty_ = false;
  std::int32_t crcError_ = -1;
};

}  // namespace qm::readers::sorrel
