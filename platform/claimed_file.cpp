/*
 * Creates a file under a name that several programs may try at once, so that only one of them ends
 * up holding it. claim makes the file under a hidden name in the target folder, locks it, and then
 * renames it onto the wanted name with a rename that never replaces. A ClaimedFile then owns that
 * locked descriptor. follow moves the hold onto a file that another program renamed over the name.
 * remove and removeAbandoned delete the file only when the name still leads to the file they
 * checked.
 */
#include "platform/claimed_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_moves.h"

namespace qm::platform {
namespace {

// Starts with a dot, so the file does not show in ordinary listings while it has its hidden name.
constexpr char kHiddenPrefix[] = ".qm-claim-";

// Two stats name the same file when both device and inode match; the path alone cannot tell this.
bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

std::optional<ClaimedFile> ClaimedFile::claim(const std::filesystem::path& path, std::error_code& error) {
  // The hidden file is made in the target's own folder, because a rename only works within one
  // file system; a bare name like "a.lock" uses ".".
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  auto file = fileio::TemporaryFile::create(folder, kHiddenPrefix);
  if (!file) {
    error = {errno, std::generic_category()};
    return std::nullopt;
  }
  // Nobody else knows the hidden name yet: the lock is free.
  if (!fileio::lockFile(file->fd(), fileio::LockKind::Exclusive, false)) {
    error = {errno, std::generic_category()};
    return std::nullopt;
  }
  // The name appears only once the file is already locked, so a rival's removeAbandoned never sees
  // it free. If the name is taken, the error is std::errc::file_exists.
  error = renameNoReplace(file->path(), path);
  if (error) return std::nullopt;
  // keep is reached only after the rename succeeds; every earlier return drops the temporary
  // object without it.
  file->keep();
  return ClaimedFile(path, std::move(*file));
}

ClaimedFile::ClaimedFile(std::filesystem::path path, fileio::TemporaryFile file)
    : path_(std::move(path)), file_(std::move(file)) {}

bool ClaimedFile::follow() {
  struct stat held {};
  if (file_.fd() < 0 || ::fstat(file_.fd(), &held) != 0) return false;
  // O_NOFOLLOW makes a symbolic link at the name fail. O_NONBLOCK keeps a pipe put there from
  // blocking the open.
  const fileio::FileDescriptor named(::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat now {};
  if (!named.valid() || ::fstat(named.get(), &now) != 0 || !S_ISREG(now.st_mode)) return false;
  // The name still leads to the held file, so there is nothing to move.
  if (sameFile(held, now)) return true;
  // Fails when another holder has the new file locked; the old hold stays as it was.
  if (!fileio::lockFile(named.get(), fileio::LockKind::Exclusive, false)) return false;
  // The held descriptor now refers to the new file; the old file's lock goes with it.
  return ::dup3(named.get(), file_.fd(), O_CLOEXEC) >= 0;
}

void ClaimedFile::remove() {
  struct stat held {};
  struct stat named {};
  // lstat checks the link itself, so a link or another file now at the name is left in place.
  if (file_.fd() >= 0 && ::fstat(file_.fd(), &held) == 0 && ::lstat(path_.c_str(), &named) == 0 &&
      sameFile(held, named)) {
    ::unlink(path_.c_str());
  }
  // Closing the descriptor ends the lock, even when the name was not removed.
  file_.close();
}

bool removeAbandoned(const std::filesystem::path& path) {
  const fileio::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat opened {};
  if (!file.valid() || ::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return false;
  // A held file fails here, so only a file whose holder has ended gets past this point.
  if (!fileio::lockFile(file.get(), fileio::LockKind::Exclusive, false)) return false;
  // Under the lock the name cannot pass to another file: a new holder's
  // rename never replaces this one.
  struct stat named {};
  // The name is checked again after locking, because it may have moved to another file before the
  // lock was taken.
  return ::lstat(path.c_str(), &named) == 0 && sameFile(opened, named) && ::unlink(path.c_str()) == 0;
}

}  // namespace qm::platform
