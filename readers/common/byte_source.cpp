/*
 * Reads byte ranges from memory, from a regular file with pread, or through a page cache over
 * either. Each read checks its range against the size first; readExact turns a failed read into
 * OutOfBounds.
 */
#include "readers/common/byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "readers/common/byte_view.h"

namespace qm::readers {
namespace {

// Compares against size - offset rather than summing offset + length, so a huge length cannot wrap
// round and pass.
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
  // Non-blocking, so that opening a named pipe returns at once; the flag
  // changes nothing for the regular files that are read.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) return nullptr;
  struct stat status {};
  // Only a regular file is kept; any other kind is closed again before a byte is read.
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) {
    ::close(descriptor);
    return nullptr;
  }
  // The constructor is private, so the object is made here with new.
  return std::unique_ptr<FileSource>(new FileSource(descriptor, static_cast<std::uint64_t>(status.st_size)));
}

FileSource::~FileSource() { ::close(descriptor_); }

bool FileSource::read(std::uint64_t offset, std::span<std::uint8_t> out) const {
  if (!inside(offset, out.size(), size_)) return false;
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t got = ::pread(descriptor_, out.data() + done, out.size() - done,
                                static_cast<off_t>(offset + done));
    // A read interrupted by a signal is simply tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;  // an error, or the file shrank since it was opened
    done += static_cast<std::size_t>(got);
  }
  return true;
}

CachedSource::CachedSource(std::unique_ptr<ByteSource> inner) : inner_(std::move(inner)), pages_(kPages) {}

// Least recently used eviction: an empty page has lastUse 0, below every used page, so empty pages
// are filled before any kept page is dropped.
const CachedSource::Page* CachedSource::page(std::uint64_t index) const {
  Page* oldest = &pages_.front();
  for (Page& p : pages_) {
    if (p.lastUse != 0 && p.index == index) {
      p.lastUse = ++uses_;
      return &p;
    }
    if (p.lastUse < oldest->lastUse) oldest = &p;
  }
  const std::uint64_t start = index * kPageSize;
  // The last page may be short: with a size of 100000, page 1 starts at 65536 and holds 34464
  // bytes.
  const std::uint64_t length = std::min<std::uint64_t>(kPageSize, size() - start);
  // The page is marked empty before the read, so a failed read cannot leave it claiming the new
  // index with other bytes.
  oldest->lastUse = 0;
  oldest->bytes.resize(static_cast<std::size_t>(length));
  if (!inner_->read(start, oldest->bytes)) return nullptr;
  oldest->index = index;
  oldest->lastUse = ++uses_;
  return oldest;
}

// A range may cross pages: offset 65530 with 10 bytes takes 6 bytes from page 0, then 4 from page
// 1.
bool CachedSource::read(std::uint64_t offset, std::span<std::uint8_t> out) const {
  if (!inside(offset, out.size(), size())) return false;
  std::size_t done = 0;
  while (done < out.size()) {
    const std::uint64_t at = offset + done;
    const Page* p = page(at / kPageSize);
    if (p == nullptr) return false;
    const auto within = static_cast<std::size_t>(at % kPageSize);
    const std::size_t n = std::min(out.size() - done, p->bytes.size() - within);
    std::memcpy(out.data() + done, p->bytes.data() + within, n);
    done += n;
  }
  return true;
}

}  // namespace qm::readers
