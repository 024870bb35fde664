/*
 * Takes an exclusive lock on an existing file, waiting while another program has it. Because
 * waiting takes time, it then checks that the path still names the locked file. The result is kept
 * as state() and error().
 */
#include "platform/file_hold.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "fileio/posix_file.h"

namespace qm::platform {

FileHold::FileHold(const std::filesystem::path& path, const std::function<bool()>& stopWaiting)
    : file_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
  if (!file_.valid()) {
    state_ = errno == ENOENT ? State::Gone : State::Failed;
    error_ = {errno, std::generic_category()};
    return;
  }
  if (!fileio::lockFile(file_.get(), fileio::LockKind::Exclusive, stopWaiting)) {
    error_ = {errno, std::generic_category()};
    // A lock failure that stopWaiting did not cause leaves the state Failed.
    if (stopWaiting && stopWaiting()) state_ = State::Abandoned;
    return;
  }
  struct stat held {};
  struct stat named {};
  const bool same = ::fstat(file_.get(), &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
                    held.st_dev == named.st_dev && held.st_ino == named.st_ino;
  // A rename or deletion made while waiting gives Gone, even though the lock is held.
  state_ = same ? State::Held : State::Gone;
}

}  // namespace qm::platform
