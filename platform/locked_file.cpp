/*
 * Opens a file, creating it when missing, and holds a flock lock on it while its descriptor stays
 * open: shared for reading, exclusive for appending. readAll and append work through that
 * descriptor and retry calls a signal cut short, and every failure is thrown as a
 * std::system_error carrying errno.
 */
#include "platform/locked_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace qm::platform {
namespace {

// With the common umask 022, a new file gets 0644.
constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask, as any new file
constexpr std::size_t kReadChunk = 64 * 1024;

[[noreturn]] void throwSystemError(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

int openFile(const std::filesystem::path& path, LockedFile::Access access) {
  // O_APPEND puts each write at the end. O_CREAT, even when reading, lets a missing file read as
  // empty.
  const int mode = access == LockedFile::Access::Read ? O_RDONLY : O_WRONLY | O_APPEND;
  const int fd = ::open(path.c_str(), mode | O_CREAT | O_CLOEXEC, kNewFileMode);
  if (fd < 0) throwSystemError("cannot open the file");
  return fd;
}

}  // namespace

LockedFile::LockedFile(const std::filesystem::path& path, Access access) : file_(openFile(path, access)) {
  const int kind = access == Access::Read ? LOCK_SH : LOCK_EX;
  int locked;
  // The call blocks until the lock is granted, and a signal that interrupts the wait restarts it.
  do {
    locked = ::flock(file_.get(), kind);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) throwSystemError("cannot lock the file");
}

std::string LockedFile::readAll() {
  std::string text;
  char chunk[kReadChunk];
  for (;;) {
    const ssize_t count = ::read(file_.get(), chunk, sizeof chunk);
    if (count == 0) return text;
    if (count < 0) {
      if (errno == EINTR) continue;
      throwSystemError("cannot read the file");
    }
    text.append(chunk, static_cast<std::size_t>(count));
  }
}

void LockedFile::append(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(file_.get(), bytes.data(), bytes.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      throwSystemError("cannot write the file");
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
}

void LockedFile::close() {
  if (!file_.close()) throwSystemError("cannot close the file");
}

}  // namespace qm::platform
