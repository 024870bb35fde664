#include "platform/held_files/file_hold.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "fileio/posix_file.h"

namespace qm::platform {

FileHold::FileHold(const std::filesystem::path& path, const std::function<bool()>& stopWaiting)
    : folder_(fileio::openFolderOf(path)), file_(-1), name_(-1) {
  const std::string name = path.filename().string();
  if (folder_.valid()) {
    file_ = fileio::FileDescriptor(::openat(folder_.get(), name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  }
  if (!file_.valid()) {
    state_ = errno == ENOENT ? State::Gone : State::Failed;
    error_ = {errno, std::generic_category()};
    return;
  }
  const bool waited = !fileio::lockFile(file_.get(), fileio::LockKind::Exclusive, false);
  if (waited && !fileio::lockFile(file_.get(), fileio::LockKind::Exclusive, stopWaiting)) {
    error_ = {errno, std::generic_category()};
    if (stopWaiting && stopWaiting()) state_ = State::Abandoned;
    return;
  }
  // Under the lock: the name must still lead to the locked file.
  name_ = fileio::FileDescriptor(::openat(folder_.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat held {};
  struct stat reached {};
  struct stat opened {};
  struct stat named {};
  const bool same = name_.valid() && ::fstat(file_.get(), &held) == 0 &&
                    ::fstatat(folder_.get(), name.c_str(), &reached, 0) == 0 && sameFile(held, reached) &&
                    ::fstat(name_.get(), &opened) == 0 &&
                    ::fstatat(folder_.get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(opened, named);
  struct stat locked {};
  const bool replaced = !same && !waited && name_.valid() && ::fstat(file_.get(), &locked) == 0 && locked.st_nlink == 0;
  if (!replaced) {
    state_ = same ? State::Held : State::Gone;
    return;
  }
  // Nobody held the file and no folder names it: no run handled it, a newer
  // recording was renamed over it. The file opened is converted; the name
  // is not its own.
  name_ = fileio::FileDescriptor(::fcntl(file_.get(), F_DUPFD_CLOEXEC, 0));
  state_ = name_.valid() ? State::Held : State::Failed;
}

}  // namespace qm::platform
