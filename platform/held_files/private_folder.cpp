#include "platform/held_files/private_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "fileio/posix_file.h"
#include "platform/held_files/claimed_file.h"
#include "platform/held_files/descriptor_path.h"
#include "platform/held_files/entry_identity.h"
#include "platform/held_files/file_moves.h"
#include "platform/held_files/file_system_offers.h"
#include "platform/held_files/folder_entries.h"
#include "platform/held_files/held_names.h"
#include "platform/held_files/run_record.h"

namespace qm::platform {
namespace {

constexpr mode_t kWritableByOthers = S_IWGRP | S_IWOTH;

std::error_code lastError() { return {errno, std::generic_category()}; }

FolderEntry::Kind kindOf(mode_t mode) {
  if (S_ISREG(mode)) return FolderEntry::Kind::File;
  if (S_ISLNK(mode)) return FolderEntry::Kind::Link;
  return S_ISDIR(mode) ? FolderEntry::Kind::Folder : FolderEntry::Kind::Other;
}

// Flushes every file and folder below the open folder to the disk, links
// not followed: a folder that gets its place whole holds no short file.
bool flushedWithin(int folder) {
  bool flushed = fileio::syncFile(folder);
  forEachEntry(folder, [&](const std::string& name, const struct stat& status) {
    if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) return;
    const fileio::FileDescriptor inner(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    flushed = flushed && inner.valid() && (S_ISDIR(status.st_mode) ? flushedWithin(inner.get()) : fileio::syncFile(inner.get()));
  });
  return flushed;
}

// The file as it was seen, opened and locked when its name still names it
// and no program holds it; otherwise why not.
fileio::FileDescriptor lockSeen(int folder, const FolderEntry& file, std::error_code& error) {
  fileio::FileDescriptor held = lockUnheld(folder, file.name, error);
  struct stat status {};
  if (!error && (::fstat(held.get(), &status) != 0 || status.st_dev != file.device || status.st_ino != file.inode ||
                 !namesFile(folder, file.name, held.get()))) {
    error = std::make_error_code(std::errc::no_such_file_or_directory);
  }
  return held;
}

// The folder as it was seen, opened when its name still names it; otherwise
// why not. A link in its place is not followed.
fileio::FileDescriptor openSeen(int folder, const FolderEntry& seen, std::error_code& error) {
  fileio::FileDescriptor opened(::openat(folder, seen.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat status {};
  if (opened.valid() && ::fstat(opened.get(), &status) == 0 && status.st_dev == seen.device &&
      status.st_ino == seen.inode) {
    error.clear();
  } else {
    error = std::make_error_code(std::errc::no_such_file_or_directory);
  }
  return opened;
}

// Whether the folder of status `status` in the open folder `parent` lies on
// a file system that shows every entry with the owner and mode its mount
// sets: whoever may write there may do all that its owner may, so what it
// shows tells nothing. Learnt from `parent`, which the run works in, on the
// same file system.
bool tellsNoUsersApart(int parent, const struct stat& status) {
  struct stat parentStatus {};
  return ::fstat(parent, &parentStatus) == 0 && parentStatus.st_dev == status.st_dev &&
         !offersOf(parent).ownersAndModes;
}

// recordEntries of the open folder `folder`: files and links as the run's
// files, folders as folders it made, with what they hold.
void recordEntriesIn(int folder) {
  forEachEntry(folder, [&](const std::string& name, const struct stat& status) {
    if (!S_ISDIR(status.st_mode)) {
      if (const auto identity = identityAt(folder, name)) recordMade(RecordedEntry::Kind::File, folder, name, *identity);
      return;
    }
    const fileio::FileDescriptor inner(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!inner.valid()) return;
    recordMade(RecordedEntry::Kind::Folder, folder, name, identityOf(inner.get()));
    recordEntriesIn(inner.get());
  });
}

// Strikes from the run's record what it lists in the open folder `folder`
// and in the folders below it: gone with it, or moved on with it.
void strikeEntriesIn(int folder) {
  forEachEntry(folder, [&](const std::string& name, const struct stat& status) {
    if (!S_ISDIR(status.st_mode)) return;
    const fileio::FileDescriptor inner(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (inner.valid()) strikeEntriesIn(inner.get());
  });
  recordStruckIn(folder);
}

}  // namespace

fileio::FileDescriptor openOwnFolder(int parent, const std::string& name, std::error_code& error, const char*& why) {
  fileio::FileDescriptor folder(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat status {};
  if (!folder.valid()) {
    why = errno == ELOOP || errno == ENOTDIR ? "is a link or no folder" : "cannot be opened";
    error = lastError();
  } else if (::fstat(folder.get(), &status) != 0) {
    why = "cannot be opened";
    error = lastError();
  } else if ((status.st_uid != ::geteuid() || (status.st_mode & kWritableByOthers) != 0) &&
             !tellsNoUsersApart(parent, status)) {
    why = status.st_uid != ::geteuid() ? "belongs to another user" : "may be written by other users";
    error = std::make_error_code(std::errc::operation_not_permitted);
  } else {
    error.clear();
    return folder;
  }
  return fileio::FileDescriptor(-1);
}

std::string namePattern(std::string_view name) {
  std::string pattern;
  for (const char c : name) {
    if (c == '*' || c == '?' || c == '[' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return pattern;
}

std::optional<PrivateFolder> PrivateFolder::create(const std::filesystem::path& parent, const std::string& prefix,
                                                   std::error_code& error) {
  const fileio::FileDescriptor folder(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) {
    error = lastError();
    return std::nullopt;
  }
  return createIn(folder.get(), parent, prefix, error);
}

std::optional<PrivateFolder> PrivateFolder::createIn(int parent, const std::filesystem::path& parentPath,
                                                     const std::string& prefix, std::error_code& error,
                                                     WithoutItsLine without) {
  fileio::FileDescriptor ownParent(::fcntl(parent, F_DUPFD_CLOEXEC, 0));
  if (!ownParent.valid()) {
    error = lastError();
    return std::nullopt;
  }
  std::string name;
  fileio::FileDescriptor folder =
      makeRecordedFolder(parent, prefix, RecordedEntry::Kind::OwnFolder, name, error, without);
  // Anything else in its place now is left as it is.
  if (!folder.valid()) return std::nullopt;
  return PrivateFolder(parentPath / name, std::move(ownParent), std::move(folder));
}

PrivateFolder::~PrivateFolder() {
  if (!folder_.valid()) return;
  // What the run recorded in it goes with it.
  strikeEntriesIn(folder_.get());
  removeContents(folder_.get());
  const std::string name = path_.filename().string();
  // Known while it still has its name: NTFS tells a removed entry by nothing.
  const EntryIdentity identity = identityOf(folder_.get());
  if (!namesFile(parent_.get(), name, folder_.get()) ||
      ::unlinkat(parent_.get(), name.c_str(), AT_REMOVEDIR) == 0) {
    recordStruck(parent_.get(), name, identity);
  }
}

std::string PrivateFolder::descriptorPath(const std::string& name) const {
  return platform::descriptorPath(folder_.get(), name);
}

std::vector<FolderEntry> PrivateFolder::entries() const {
  std::vector<FolderEntry> found;
  forEachEntry(folder_.get(), [&](const std::string& name, const struct stat& status) {
    found.push_back({name, kindOf(status.st_mode), status.st_dev, status.st_ino});
  });
  return found;
}

void PrivateFolder::recordEntries() const { recordEntriesIn(folder_.get()); }

void PrivateFolder::recordWritten(const std::vector<std::string>& patterns) const {
  // Known by the folder's own identity: the names count in this folder only.
  const EntryIdentity folder = identityOf(folder_.get());
  for (const std::string& pattern : patterns) recordMade(RecordedEntry::Kind::Written, folder_.get(), pattern, folder);
}

std::error_code PrivateFolder::moveOut(const FolderEntry& entry, int toFolder, const std::string& to) const {
  if (entry.kind == FolderEntry::Kind::Other) return std::make_error_code(std::errc::not_supported);
  if (entry.kind == FolderEntry::Kind::Link) return moveLinkOut(entry, toFolder, to);
  std::error_code error;
  // A folder is renamed whole where the run's folder lies on the target
  // folder's file system; elsewhere it is copied.
  const fileio::FileDescriptor held = entry.kind == FolderEntry::Kind::File ? lockSeen(folder_.get(), entry, error)
                                                                             : openSeen(folder_.get(), entry, error);
  if (!error && entry.kind == FolderEntry::Kind::Folder && !flushedWithin(held.get())) error = lastError();
  if (!error) error = renameFlushedAt(folder_.get(), entry.name, held.get(), toFolder, to);
  if (error == std::errc::cross_device_link) return copyOut(entry, held.get(), toFolder, to);
  // Delivered beside the workbook: no longer the run's to take away.
  if (!error && entry.kind == FolderEntry::Kind::Folder) strikeEntriesIn(held.get());
  if (!error) recordStruck(folder_.get(), entry.name, identityOf(held.get()));
  return error;
}

std::error_code PrivateFolder::moveLinkOut(const FolderEntry& link, int toFolder, const std::string& to) const {
  // Only the run writes its folder: the link seen is the link there now.
  struct stat status {};
  if (::fstatat(folder_.get(), link.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(status.st_mode) ||
      status.st_dev != link.device || status.st_ino != link.inode) {
    return std::make_error_code(std::errc::no_such_file_or_directory);
  }
  const auto identity = identityAt(folder_.get(), link.name);
  auto error = renameNoReplaceAt(folder_.get(), link.name, toFolder, to);
  if (error != std::errc::cross_device_link) {
    if (error) return error;
    if (identity) recordStruck(folder_.get(), link.name, *identity);
    return fileio::syncFile(toFolder) ? std::error_code() : lastError();
  }
  // Made anew on another file system: a link shows whole from its start.
  if ((error = copyLinkAt(folder_.get(), link.name, toFolder, to))) return error;
  if (!fileio::syncFile(toFolder)) return lastError();
  if (::unlinkat(folder_.get(), link.name.c_str(), 0) == 0 && identity) {
    recordStruck(folder_.get(), link.name, *identity);
  }
  return {};
}

std::error_code PrivateFolder::copyOut(const FolderEntry& entry, int held, int toFolder, const std::string& to) const {
  const bool folder = entry.kind == FolderEntry::Kind::Folder;
  std::string written;
  const fileio::FileDescriptor copy = createVisibleCopy(toFolder, to, written, folder);
  if (!copy.valid()) return lastError();
  std::error_code error = folder ? copyFolderContent(held, copy.get()) : copyContent(held, copy.get());
  if (!error) error = renameFlushedAt(toFolder, written, copy.get(), toFolder, to);
  if (error) {
    // The copy goes under whichever name it bears by now: a taken `to` is
    // tried again under another.
    if (folder) removeContents(copy.get());
    for (const std::string& name : {written, to}) {
      if (namesFile(toFolder, name, copy.get())) ::unlinkat(toFolder, name.c_str(), folder ? AT_REMOVEDIR : 0);
    }
    return error;
  }
  // Delivered beside the workbook: the original leaves the run's folder.
  if (folder) {
    strikeEntriesIn(held);
    removeContents(held);
  }
  const EntryIdentity identity = identityOf(held);
  if (::unlinkat(folder_.get(), entry.name.c_str(), folder ? AT_REMOVEDIR : 0) == 0) {
    recordStruck(folder_.get(), entry.name, identity);
  }
  return {};
}

}  // namespace qm::platform
