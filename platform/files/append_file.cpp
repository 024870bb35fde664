/*
 * Opens the file for appending (creating it when missing), writes the bytes in a single call that
 * is retried only after an interruption, then closes it; a short write is not continued but
 * reported as failure.
 */
#include "platform/files/append_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace qm::platform {
namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask, as any new file

}  // namespace

bool appendWhole(const std::filesystem::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, kNewFileMode);
  if (fd < 0) return false;
  ssize_t written;
  do {
    written = ::write(fd, bytes.data(), bytes.size());
  } while (written < 0 && errno == EINTR);
  // The descriptor is closed even after a failed write, and a failing close also makes the result
  // false.
  const bool closed = ::close(fd) == 0;
  return closed && written == static_cast<ssize_t>(bytes.size());
}

}  // namespace qm::platform
