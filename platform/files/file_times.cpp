/*
 * Reads the birth, modification and access times of a path with one statx call, which follows a
 * final symbolic link because no flag is passed, and keeps only whole seconds of each time.
 */
#include "platform/files/file_times.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace qm::platform {
namespace {

// The nanosecond part of the timestamp is dropped.
std::chrono::sys_seconds secondsOf(const struct statx_timestamp& stamp) {
  return std::chrono::sys_seconds(std::chrono::seconds(stamp.tv_sec));
}

}  // namespace

FileTimes fileTimes(const std::string& path) {
  struct statx status {};
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME | STATX_ATIME, &status) != 0) {
    throw std::system_error(errno, std::generic_category(), "the file times of " + path);
  }
  FileTimes times;
  // The birth time is set only when the returned mask shows that the file system supplied it;
  // otherwise created stays empty.
  if (status.stx_mask & STATX_BTIME) times.created = secondsOf(status.stx_btime);
  times.modified = secondsOf(status.stx_mtime);
  times.accessed = secondsOf(status.stx_atime);
  return times;
}

}  // namespace qm::platform
