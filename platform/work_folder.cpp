#include "platform/work_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "fileio/posix_file.h"
#include "platform/claimed_file.h"
#include "platform/descriptor_path.h"
#include "platform/file_moves.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;

constexpr mode_t kPrivateFolder = 0700;
constexpr mode_t kWritableByOthers = S_IWGRP | S_IWOTH;
// A run that was alone may remove the empty folder between our making and
// locking it: it is made again.
constexpr int kOpenAttempts = 3;

[[noreturn]] void refuse(const fs::path& folder, const char* why, int error) {
  throw std::system_error(error, std::generic_category(), "the work folder " + folder.string() + " " + why);
}

fileio::FileDescriptor openParent(const fs::path& folder) {
  const fs::path parent = folder.has_parent_path() ? folder.parent_path() : fs::path(".");
  fileio::FileDescriptor fd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) refuse(folder, "cannot be made", errno);
  return fd;
}

// The folder `name` in `parent`, made private when missing and refused
// unless it is a real folder of this user's that nobody else may write.
fileio::FileDescriptor openChecked(int parent, const fs::path& folder) {
  const std::string name = folder.filename().string();
  if (::mkdirat(parent, name.c_str(), kPrivateFolder) != 0 && errno != EEXIST) refuse(folder, "cannot be made", errno);
  fileio::FileDescriptor fd(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) {
    if (errno == ELOOP || errno == ENOTDIR) refuse(folder, "is a link or no folder", errno);
    if (errno == ENOENT) return fd;
    refuse(folder, "cannot be opened", errno);
  }
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) refuse(folder, "cannot be opened", errno);
  if (status.st_uid != ::geteuid()) refuse(folder, "belongs to another user", EPERM);
  if ((status.st_mode & kWritableByOthers) != 0) refuse(folder, "may be written by other users", EPERM);
  return fd;
}

// Calls `visit` with the name and status of each entry of the folder, links
// not followed.
template <typename Visit>
void forEachEntry(int folder, Visit&& visit) {
  const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return;
  DIR* entries = ::fdopendir(copy);
  if (entries == nullptr) {
    ::close(copy);
    return;
  }
  // The copy shares the folder's read position with every other copy.
  ::rewinddir(entries);
  while (const dirent* entry = ::readdir(entries)) {
    struct stat status {};
    if (::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0) visit(entry->d_name, status);
  }
  ::closedir(entries);
}

// The file as it was seen, opened and locked when its name still names it
// and no program holds it; otherwise why not.
fileio::FileDescriptor lockSeen(int folder, const FolderFile& file, std::error_code& error) {
  fileio::FileDescriptor held = lockUnheld(folder, file.name, error);
  struct stat status {};
  if (!error && (::fstat(held.get(), &status) != 0 || status.st_dev != file.device || status.st_ino != file.inode ||
                 !namesFile(folder, file.name, held.get()))) {
    error = std::make_error_code(std::errc::no_such_file_or_directory);
  }
  return held;
}

}  // namespace

std::string userFolderName(const std::string& stem) { return stem + "-" + std::to_string(::geteuid()); }

WorkFolder::WorkFolder(const fs::path& path) : path_(path), parent_(openParent(path)), folder_(-1) {
  const std::string name = path.filename().string();
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    fileio::FileDescriptor folder = openChecked(parent_.get(), path);
    if (!folder.valid()) continue;
    if (fileio::lockFile(folder.get(), fileio::LockKind::Exclusive, false)) removeLeftovers(folder.get());
    if (!fileio::lockFile(folder.get(), fileio::LockKind::Shared)) refuse(path, "cannot be locked", errno);
    if (namesFile(parent_.get(), name, folder.get())) {
      folder_ = std::move(folder);
      return;
    }
  }
  refuse(path, "cannot be made", ENOENT);
}

WorkFolder::~WorkFolder() {
  if (!folder_.valid()) return;
  // Only the last run out, and only an empty folder: another run may be using it.
  const std::string name = path_.filename().string();
  if (fileio::lockFile(folder_.get(), fileio::LockKind::Exclusive, false) &&
      namesFile(parent_.get(), name, folder_.get())) {
    ::unlinkat(parent_.get(), name.c_str(), AT_REMOVEDIR);
  }
}

std::string WorkFolder::descriptorPath(const std::string& name) const {
  return platform::descriptorPath(folder_.get(), name);
}

bool WorkFolder::holds(const std::string& name) const {
  struct stat status {};
  return ::fstatat(folder_.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

std::vector<FolderFile> WorkFolder::files() const {
  std::vector<FolderFile> found;
  forEachEntry(folder_.get(), [&](const std::string& name, const struct stat& status) {
    if (S_ISREG(status.st_mode)) found.push_back({name, status.st_dev, status.st_ino});
  });
  return found;
}

std::error_code WorkFolder::moveOut(const FolderFile& file, const fs::path& to) const {
  std::error_code error;
  const fileio::FileDescriptor held = lockSeen(folder_.get(), file, error);
  return error ? error : renameFlushedAt(folder_.get(), file.name, held.get(), to);
}

void WorkFolder::remove(const FolderFile& file) const {
  std::error_code error;
  const fileio::FileDescriptor held = lockSeen(folder_.get(), file, error);
  if (!error) ::unlinkat(folder_.get(), file.name.c_str(), 0);
}

void WorkFolder::removeLeftovers(int folder) {
  forEachEntry(folder, [&](const std::string& name, const struct stat& status) {
    if (!S_ISDIR(status.st_mode)) ::unlinkat(folder, name.c_str(), 0);
  });
}

}  // namespace qm::platform
