/*
 * Opens a file read-only or for appending and holds a shared or exclusive fileio lock on it for
 * the object's life. Reads, appends and closes report faults by throwing std::system_error built
 * from the current errno.
 */
#include "platform/files/locked_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "fileio/posix_file.h"

namespace qm::platform {
namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask, as any new file

[[noreturn]] void throwSystemError(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

int openFile(const std::filesystem::path& path, LockedFile::Access access) {
  const int mode = access == LockedFile::Access::Read ? O_RDONLY : O_WRONLY | O_APPEND;
  // O_CREAT is passed for reading too, so a reader of a missing file creates it empty.
  const int fd = ::open(path.c_str(), mode | O_CREAT | O_CLOEXEC, kNewFileMode);
  if (fd < 0) throwSystemError("cannot open the file");
  return fd;
}

}  // namespace

LockedFile::LockedFile(const std::filesystem::path& path, Access access) : file_(openFile(path, access)) {
  const auto kind = access == Access::Read ? fileio::LockKind::Shared : fileio::LockKind::Exclusive;
  if (!fileio::lockFile(file_.get(), kind)) throwSystemError("cannot lock the file");
}

std::string LockedFile::readAll() {
  auto text = fileio::readAll(file_.get());
  if (!text) throwSystemError("cannot read the file");
  return std::move(*text);
}

void LockedFile::append(std::string_view bytes) {
  // The file's size before the write is the point it is cut back to if the write fails.
  const auto before = fileio::identityOf(file_.get());
  if (!before) throwSystemError("cannot examine the file");
  if (fileio::writeAll(file_.get(), bytes)) return;
  // errno is saved here because ftruncate may overwrite it, and it is restored so that the thrown
  // error names the write fault.
  const int error = errno;
  // The lock keeps every other writer out: the end is still ours.
  while (::ftruncate(file_.get(), before->size) != 0 && errno == EINTR) {
  }
  errno = error;
  throwSystemError("cannot write the file");
}

void LockedFile::close() {
  if (!file_.close()) throwSystemError("cannot close the file");
}

}  // namespace qm::platform
