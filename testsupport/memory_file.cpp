/*
 * Makes an anonymous in-memory file and names it by its /proc/self/fd link. Its contents are
 * replaced by truncating it and writing from offset zero, and the descriptor stays open until
 * destruction.
 */
#include "testsupport/memory_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace qm::testsupport {
namespace {

[[noreturn]] void fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

}  // namespace

MemoryFile::MemoryFile() : fd_(memfd_create("quillmark-memory-file", MFD_CLOEXEC)) {
  if (fd_ < 0) fail("memfd_create");
  path_ = "/proc/self/fd/" + std::to_string(fd_);
}

MemoryFile::~MemoryFile() { ::close(fd_); }

void MemoryFile::assign(std::span<const std::uint8_t> bytes) {
  // Truncating first drops any tail left by a longer earlier input.
  if (ftruncate(fd_, 0) != 0) fail("ftruncate");
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    // A write cut short by a signal is retried; any other failure, or a write of zero bytes,
    // throws.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail("pwrite");
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace qm::testsupport
