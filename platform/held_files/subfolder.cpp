#include "platform/held_files/subfolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/held_files/file_system_offers.h"

namespace qm::platform {
namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

// Who besides its owner may write the folder.
struct Writers {
  bool group = false;
  bool everyUser = false;
};

Writers writersOf(int folder) {
  struct stat status {};
  if (::fstat(folder, &status) != 0) return {};
  return {(status.st_mode & S_IWGRP) != 0, (status.st_mode & S_IWOTH) != 0};
}

bool ownedHere(int folder) {
  struct stat status {};
  return ::fstat(folder, &status) == 0 && (status.st_uid == ::geteuid() || status.st_uid == 0);
}

}  // namespace

fileio::FileDescriptor openSubfolder(const std::filesystem::path& root, const std::filesystem::path& sub,
                                     std::error_code& error, std::string& refused) {
  fileio::FileDescriptor folder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) {
    error = lastError();
    refused = root.string() + " cannot be opened";
    return folder;
  }
  std::filesystem::path reached = root;
  for (const auto& level : sub) {
    const std::string name = level.string();
    if (name.empty() || name == "." || name == "/") continue;
    reached /= name;
    const Writers writers = writersOf(folder.get());
    // A link another writer put there would lead the run elsewhere.
    const bool shared = writers.group || writers.everyUser;
    if (::mkdirat(folder.get(), name.c_str(), 0777) != 0 && errno != EEXIST) {
      error = lastError();
      refused = reached.string() + " cannot be made";
      return fileio::FileDescriptor(-1);
    }
    // Below a folder of the user's alone, a link there is the user's too.
    fileio::FileDescriptor next(
        ::openat(folder.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (shared ? O_NOFOLLOW : 0)));
    if (!next.valid()) {
      error = lastError();
      refused = reached.string() + (errno != ELOOP && errno != ENOTDIR ? " cannot be opened"
                                    : shared                          ? " is a link or no folder, in a folder that others may write"
                                                                      : " is no folder");
      return next;
    }
    // Where the file system keeps no owners, every level shows the mount's.
    // A group member's real folder is as trusted as the group.
    if (writers.everyUser && !ownedHere(next.get()) && offersOf(folder.get()).ownersAndModes) {
      error = std::make_error_code(std::errc::operation_not_permitted);
      refused = reached.string() + " belongs to another user, in a folder that every user may write";
      return fileio::FileDescriptor(-1);
    }
    folder = std::move(next);
  }
  error.clear();
  return folder;
}

}  // namespace qm::platform
