// Random-access byte sources that readers decode from: a file on disk, read
// piece by piece so large recordings need not fit in memory, or a memory
// image (tests, fuzzing).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qm::readers {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t size() const = 0;
  // Fills `out` from `offset`; false (and `out` unspecified) when the range
  // reaches past the end or the read fails.
  virtual bool read(std::uint64_t offset, std::span<std::uint8_t> out) const = 0;

  // The bytes [offset, offset + length); throws OutOfBounds when unreadable.
  std::vector<std::uint8_t> readExact(std::uint64_t offset, std::size_t length) const;
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::uint64_t size() const override { return bytes_.size(); }
  bool read(std::uint64_t offset, std::span<std::uint8_t> out) const override;

 private:
  std::vector<std::uint8_t> bytes_;
};

class FileSource final : public ByteSource {
 public:
  // Opens a regular file for reading; nullptr when it cannot be opened or is
  // not a regular file. A directory, a device or a named pipe is refused
  // before anything is read, and the open never waits for a pipe's writer.
  static std::unique_ptr<FileSource> open(const std::string& path);
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  std::uint64_t size() const override { return size_; }
  bool read(std::uint64_t offset, std::span<std::uint8_t> out) const override;

 private:
  FileSource(int descriptor, std::uint64_t size) : descriptor_(descriptor), size_(size) {}
  int descriptor_;
  std::uint64_t size_;
};

// Keeps the pages of a source read last, so that reading the same bytes
// again (the channels of one block of scans, read one after the other) costs
// no access to the file.
class CachedSource final : public ByteSource {
 public:
  static constexpr std::size_t kPageSize = 64 * 1024;
  static constexpr std::size_t kPages = 16;

  explicit CachedSource(std::unique_ptr<ByteSource> inner);

  std::uint64_t size() const override { return inner_->size(); }
  bool read(std::uint64_t offset, std::span<std::uint8_t> out) const override;

 private:
  struct Page {
    std::uint64_t index = 0;
    std::uint64_t lastUse = 0;  // 0: holds nothing
    std::vector<std::uint8_t> bytes;
  };
  // The page of this index, read from the inner source when it is not kept;
  // nullptr when that read fails.
  const Page* page(std::uint64_t index) const;

  std::unique_ptr<ByteSource> inner_;
  mutable std::vector<Page> pages_;
  mutable std::uint64_t uses_ = 0;
};

}  // namespace qm::readers
