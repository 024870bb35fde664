#include "platform/held_files/run_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "fileio/file_descriptor.h"
#include "platform/held_files/folder_entries.h"
#include "platform/held_files/held_names.h"
#include "platform/held_files/random_name.h"

namespace qm::platform {
namespace {

constexpr mode_t kUsersAlone = 0700;
constexpr mode_t kWritableByOthers = S_IWGRP | S_IWOTH;
// Each attempt loses only to another run's look at the new folder, or its
// sweep, in the moment before it is locked.
constexpr int kAttempts = 100;

// Whether nobody but this user and root may rename an entry of this user's
// in the open folder `parent`: what bears a run folder's name there was
// named so by the user's own runs.
bool onlyTheUserRenamesIn(int parent) {
  struct stat status {};
  if (::fstat(parent, &status) != 0) return false;
  const uid_t user = ::geteuid();
  const bool usersAlone = status.st_uid == user && (status.st_mode & kWritableByOthers) == 0;
  const bool sticky = (status.st_mode & S_ISVTX) != 0 && (status.st_uid == user || status.st_uid == 0);
  return usersAlone || sticky;
}

// Removes the folder `name` in the open folder `parent`, with what it holds,
// where it is an ended run's: a real 0700 folder of the user's that no run
// holds locked.
void removeWhereEnded(int parent, const std::string& name) {
  const fileio::FileDescriptor folder(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat status {};
  if (!folder.valid() || ::fstat(folder.get(), &status) != 0 || status.st_uid != ::geteuid() ||
      (status.st_mode & 07777) != kUsersAlone) {
    return;
  }
  if (::flock(folder.get(), LOCK_EX | LOCK_NB) != 0 || !namesFile(parent, name, folder.get())) return;
  removeContents(folder.get());
  ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

}  // namespace

std::optional<PrivateFolder> makeRunFolder(const std::filesystem::path& parent, const std::string& prefix,
                                           std::error_code& error) {
  const fileio::FileDescriptor folder(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) {
    error = {errno, std::generic_category()};
    return std::nullopt;
  }
  if (onlyTheUserRenamesIn(folder.get())) {
    forEachName(folder.get(), [&](const std::string& name) {
      if (isRandomName(name, prefix)) removeWhereEnded(folder.get(), name);
    });
  }
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // Its name and lock tell it as a killed run's: made where the record
    // cannot take its line too.
    std::optional<PrivateFolder> made =
        PrivateFolder::createIn(folder.get(), parent, prefix, error, WithoutItsLine::Made);
    // Gone before it was locked: another run's sweep took it, a name taken.
    if (!made && error == std::errc::no_such_file_or_directory) continue;
    if (!made) return std::nullopt;
    // Another run that took the lock first, or took the folder away before
    // it was locked, is at removing it. Where the file system keeps no
    // locks, no run takes one to remove the folder either.
    const bool locked = ::flock(made->fd(), LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
    if (locked && namesFile(folder.get(), made->path().filename().string(), made->fd())) return made;
  }
  // Gone at every try (the parent gone too): says so.
  if (!error) error = std::make_error_code(std::errc::resource_unavailable_try_again);
  return std::nullopt;
}

}  // namespace qm::platform
