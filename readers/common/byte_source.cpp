#include "readers/common/byte_source.h"

#include <climits>
#include <cstring>

#include "readers/common/byte_view.h"

namespace qm::readers {
namespace {

bool inside(std::uint64_t offset, std::size_t length, std::uint64_t size) {
  return offset <= size && length <= size - offset;
}

}  // namespace

std::vector<std::uint8_t> ByteSource::readExact(std::uint64_t offset, std::size_t length) const {
  if (!inside(offset, length, size())) {
    throw OutOfBounds(static_cast<std::size_t>(offset), length, static_cast<std::size_t>(size()));
  }
  std::vector<std::uint8_t> out(length);
  if (!read(offset, out)) {
    throw OutOfBounds(static_cast<std::size_t>(offset), length, static_cast<std::size_t>(size()));
  }
  return out;
}

bool MemorySource::read(std::uint64_t offset, std::span<std::uint8_t> out) const {
  if (!inside(offset, out.size(), bytes_.size())) return false;
  if (!out.empty()) std::memcpy(out.data(), bytes_.data() + offset, out.size());
  return true;
}

std::unique_ptr<FileSource> FileSource::open(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return nullptr;
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  if (size < 0) {
    std::fclose(file);
    return nullptr;
  }
  return std::unique_ptr<FileSource>(new FileSource(file, static_cast<std::uint64_t>(size)));
}

FileSource::~FileSource() { std::fclose(file_); }

bool FileSource::read(std::uint64_t offset, std::span<std::uint8_t> out) const {
  if (!inside(offset, out.size(), size_) || offset > static_cast<std::uint64_t>(LONG_MAX)) {
    return false;
  }
  if (out.empty()) return true;
  if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return false;
  return std::fread(out.data(), 1, out.size(), file_) == out.size();
}

}  // namespace qm::readers
