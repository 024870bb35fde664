#include "platform/held_files/file_moves.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <string>

#include "fileio/file_descriptor.h"
#include "fileio/posix_file.h"
#include "platform/held_files/entry_identity.h"
#include "platform/held_files/file_system_offers.h"
#include "platform/held_files/folder_entries.h"
#include "platform/held_files/own_hidden_names.h"

namespace qm::platform {
namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

bool copyBytes(int from, int to) {
  std::array<char, 65536> buffer;
  for (;;) {
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(to, buffer.data() + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return false;
      done += put;
    }
  }
}

bool isFolder(int folder, const std::filesystem::path& path) {
  struct stat status {};
  return ::fstatat(folder, path.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
}

// A rename to `name` in the open folder `toFolder` that never replaces, on a
// file system with neither the no-replace rename nor links: the name is
// looked at and given under a lock of the folder that every such rename of
// this program to a name others may choose takes, so no run of it takes the
// name in between. A hidden name of the program's own is one no other run
// chooses; no lock is taken for it, so a run holding its work folder locked
// passes its own names through it.
std::error_code renameIfFree(int fromFolder, const std::filesystem::path& from, int toFolder,
                             const std::filesystem::path& name) {
  if (!isOwnHiddenName(name.string()) && !fileio::lockFile(toFolder, fileio::LockKind::Exclusive)) {
    return lastError();
  }
  struct stat status {};
  if (::fstatat(toFolder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    return std::make_error_code(std::errc::file_exists);
  }
  if (errno != ENOENT) return lastError();
  return ::renameat(fromFolder, from.c_str(), toFolder, name.c_str()) == 0 ? std::error_code() : lastError();
}

// The second half of a rename made as a new link `to` then the removal of
// `from`: a file renamed over `from` between the two calls would be the one
// removed, so `from` goes only while it names the file just linked.
// Otherwise the new link goes again (while it names that file) and the
// rename ends as one whose file had left `from` before it: ENOENT.
std::error_code unlinkLinked(int fromFolder, const std::filesystem::path& from, int toFolder,
                             const std::filesystem::path& to) {
  struct stat linked {};
  struct stat named {};
  if (::fstatat(toFolder, to.c_str(), &linked, AT_SYMLINK_NOFOLLOW) != 0) return lastError();
  if (::fstatat(fromFolder, from.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(named, linked)) {
    return ::unlinkat(fromFolder, from.c_str(), 0) == 0 ? std::error_code() : lastError();
  }
  struct stat still {};
  if (::fstatat(toFolder, to.c_str(), &still, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(still, linked)) {
    ::unlinkat(toFolder, to.c_str(), 0);
  }
  return std::make_error_code(std::errc::no_such_file_or_directory);
}

// Whether a change of a new file's mode or times was made, or refused by a
// file system that keeps none to change (some media drivers) or that gives
// every file to the user who mounted it (EPERM: only the owner may change a
// mode there, and the copy is not this user's).
bool keptOrNotOffered(int result) {
  return result == 0 || errno == ENOSYS || errno == EOPNOTSUPP || errno == EPERM;
}

}  // namespace

std::error_code renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  return renameNoReplaceAt(AT_FDCWD, from, AT_FDCWD, to);
}

std::error_code renameNoReplaceAt(int fromFolder, const std::filesystem::path& from, int toFolder,
                                  const std::filesystem::path& to) {
  if (::renameat2(fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS) return lastError();
  // A file system without the no-replace rename: a new link fails on a taken name too.
  if (::linkat(fromFolder, from.c_str(), toFolder, to.c_str(), 0) == 0) {
    return unlinkLinked(fromFolder, from, toFolder, to);
  }
  const std::error_code linked = lastError();
  if (linked != std::errc::operation_not_permitted && linked != std::errc::operation_not_supported) return linked;
  const fileio::FileDescriptor folder = fileio::openFolderOf(toFolder, to);
  if (!folder.valid()) return lastError();
  // EPERM where links are offered is the system's refusal (another user's
  // file, or a folder): only a file system without them takes the plain rename.
  if (offersOf(folder.get()).hardLinks && !isFolder(fromFolder, from)) return linked;
  return renameIfFree(fromFolder, from, folder.get(), to.filename());
}

std::error_code renameFlushedAt(int fromFolder, const std::string& from, int fd, int toFolder, const std::string& to) {
  if (!fileio::syncFile(fd)) return lastError();
  if (const auto error = renameNoReplaceAt(fromFolder, from, toFolder, to)) return error;
  return fileio::syncFile(toFolder) ? std::error_code() : lastError();
}

std::error_code copyNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  const fileio::FileDescriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (!source.valid()) return lastError();
  std::string temporary = (to.parent_path() / ("." + to.filename().string() + ".XXXXXX")).string();
  fileio::FileDescriptor target(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!target.valid()) return lastError();
  std::error_code error = copyContent(source.get(), target.get());
  if (!target.close() && !error) error = lastError();
  if (!error) error = renameNoReplace(temporary, to);
  if (error) ::unlink(temporary.c_str());
  return error;
}

std::error_code copyContent(int from, int to) {
  struct stat status {};
  if (::fstat(from, &status) != 0) return lastError();
  if (!S_ISREG(status.st_mode)) return std::make_error_code(std::errc::not_supported);
  if (::lseek(from, 0, SEEK_SET) != 0) return lastError();
  const timespec times[2] = {status.st_atim, status.st_mtim};
  const bool written = copyBytes(from, to) && keptOrNotOffered(::fchmod(to, status.st_mode & 07777)) &&
                       keptOrNotOffered(::futimens(to, times)) && ::fsync(to) == 0;
  return written ? std::error_code() : lastError();
}

std::error_code copyLinkAt(int fromFolder, const std::string& from, int toFolder, const std::string& to) {
  std::array<char, PATH_MAX> text{};
  const ssize_t length = ::readlinkat(fromFolder, from.c_str(), text.data(), text.size() - 1);
  if (length < 0) return lastError();
  if (::symlinkat(text.data(), toFolder, to.c_str()) == 0) return {};
  // EPERM where the folder's file system has no link to make (FAT, exFAT).
  if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS) return std::make_error_code(std::errc::not_supported);
  return lastError();
}

std::error_code copyFolderContent(int from, int to) {
  std::error_code error;
  forEachEntry(from, [&](const std::string& name, const struct stat& status) {
    if (error) return;
    if (S_ISLNK(status.st_mode)) {
      error = copyLinkAt(from, name, to, name);
      return;
    }
    if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
      error = std::make_error_code(std::errc::not_supported);
      return;
    }
    const bool folder = S_ISDIR(status.st_mode);
    if (folder && ::mkdirat(to, name.c_str(), 0700) != 0) {
      error = lastError();
      return;
    }
    const int kind = folder ? O_DIRECTORY : O_NONBLOCK;
    const fileio::FileDescriptor source(::openat(from, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | kind));
    if (!source.valid()) {
      error = lastError();
      return;
    }
    const fileio::FileDescriptor target(
        folder ? ::openat(to, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
               : ::openat(to, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!target.valid()) {
      error = lastError();
      return;
    }
    error = folder ? copyFolderContent(source.get(), target.get()) : copyContent(source.get(), target.get());
  });
  if (error) return error;
  // Filled first: the entries made would move the times given.
  struct stat status {};
  if (::fstat(from, &status) != 0) return lastError();
  const timespec times[2] = {status.st_atim, status.st_mtim};
  const bool kept = keptOrNotOffered(::fchmod(to, status.st_mode & 07777)) &&
                    keptOrNotOffered(::futimens(to, times)) && ::fsync(to) == 0;
  return kept ? std::error_code() : lastError();
}

std::error_code moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  const auto renamed = renameNoReplace(from, to);
  if (renamed != std::errc::cross_device_link) return renamed;
  if (const auto copied = copyNoReplace(from, to)) return copied;
  // The copy's name reaches the disk before the original goes.
  const std::filesystem::path folder = to.has_parent_path() ? to.parent_path() : std::filesystem::path(".");
  if (!fileio::syncPath(folder)) return lastError();
  if (::unlink(from.c_str()) != 0) return lastError();
  return {};
}

}  // namespace qm::platform
