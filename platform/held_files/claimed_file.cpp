#include "platform/held_files/claimed_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "fileio/posix_file.h"
#include "platform/held_files/descriptor_path.h"
#include "platform/held_files/entry_identity.h"
#include "platform/held_files/file_moves.h"
#include "platform/held_files/file_system_offers.h"
#include "platform/held_files/held_names.h"
#include "platform/held_files/run_record.h"

namespace qm::platform {
namespace {

constexpr char kHiddenPrefix[] = ".qm-claim-";
// The name a delivered file has on its way to its final name.
constexpr char kArrivingPrefix[] = ".qm-arriving-";
constexpr unsigned kNameAttempts = 100;
constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask, as any new file
// Marks a file as claimed by this program, until it gets its final name.
// Not the mark earlier versions left on the outputs they delivered: such a
// file is never taken for a claim.
constexpr char kClaimMark[] = "user.quillmark.claim";

std::error_code lastError() { return {errno, std::generic_category()}; }

// A file system without extended attributes keeps no mark: its files are
// never taken for ours.
void mark(int fd) { ::fsetxattr(fd, kClaimMark, "", 0, 0); }
void unmark(int fd) { ::fremovexattr(fd, kClaimMark); }

bool sameFolder(int a, int b) {
  struct stat first {};
  struct stat second {};
  return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && sameFile(first, second);
}

// A fresh name in a folder of the run's own, for a delivered file on its way.
std::string freshName() {
  static std::atomic<unsigned> counter{0};
  return kArrivingPrefix + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

// `place` called with fresh names until one is free; `name` gets it.
template <typename Place>
std::error_code underAFreshName(std::string& name, const Place& place) {
  for (unsigned attempt = 0; attempt < kNameAttempts; ++attempt) {
    name = freshName();
    const std::error_code error = place(name);
    if (error != std::errc::file_exists) return error;
  }
  return std::make_error_code(std::errc::file_exists);
}

bool claimedByThisUser(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && status.st_uid == ::geteuid() && ::fgetxattr(fd, kClaimMark, nullptr, 0) >= 0;
}

// Removes `name` in the open folder when it is a claimed file of this
// user's that no program holds. Under the lock the name cannot pass to
// another file: a new holder's rename never replaces this one.
bool removeUnheldClaim(int folder, const std::string& name) {
  std::error_code ignored;
  const fileio::FileDescriptor file = lockUnheld(folder, name, ignored);
  return claimedByThisUser(file.get()) && !removeHeld({folder, name, file.get()});
}

// A new file, locked and marked, made under `name` itself, where no rename
// can give the name without replacing one (neither the no-replace rename nor
// links): as any new file is made. Some drivers of such media also lose
// what is written to a file after it was renamed open.
fileio::FileDescriptor claimInPlace(int folder, const std::string& name, std::error_code& error) {
  fileio::FileDescriptor file(
      ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode));
  if (!file.valid() || !fileio::lockFile(file.get(), fileio::LockKind::Exclusive, false)) {
    error = lastError();
    return fileio::FileDescriptor(-1);
  }
  recordMade(RecordedEntry::Kind::File, folder, name, identityOf(file.get()));
  mark(file.get());
  error.clear();
  return file;
}

// A new file, locked and marked, under `name` in the open folder: made under
// a hidden name and given `name` by a rename that never replaces, so that it
// never shows unheld. Where no record would find the hidden name after a
// kill, the claim is made under `name` itself.
fileio::FileDescriptor claimName(int folder, const std::string& name, std::error_code& error) {
  if (!recordHoldsIn(folder)) return claimInPlace(folder, name, error);
  std::string hidden;
  fileio::FileDescriptor file = createRecordedFile(folder, kHiddenPrefix, kNewFileMode, hidden);
  if (!file.valid() && errno == ENOLCK) return claimInPlace(folder, name, error);
  if (!file.valid()) {
    error = lastError();
    return file;
  }
  // Nobody else knows the hidden name yet: the lock is free.
  if (!fileio::lockFile(file.get(), fileio::LockKind::Exclusive, false)) {
    error = lastError();
    ::unlinkat(folder, hidden.c_str(), 0);
    return fileio::FileDescriptor(-1);
  }
  mark(file.get());
  // Under its name too the claim is the run's until it is delivered.
  const EntryIdentity made = identityOf(file.get());
  recordMade(RecordedEntry::Kind::File, folder, name, made);
  bool renamed = ::renameat2(folder, hidden.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0;
  const bool inPlace = !renamed && (errno == EINVAL || errno == ENOSYS) && !offersOf(folder).hardLinks;
  if (!renamed && !inPlace) {
    error = renameNoReplaceAt(folder, hidden, folder, name);
    renamed = !error;
  }
  if (!renamed) ::unlinkat(folder, hidden.c_str(), 0);
  recordStruck(folder, hidden, made);
  if (renamed) {
    error.clear();
    return file;
  }
  recordStruck(folder, name, made);
  return inPlace ? claimInPlace(folder, name, error) : fileio::FileDescriptor(-1);
}

}  // namespace

fileio::FileDescriptor lockUnheld(int folder, const std::string& name, std::error_code& error) {
  fileio::FileDescriptor file(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat opened {};
  if (!file.valid() || ::fstat(file.get(), &opened) != 0) {
    error = lastError();
  } else if (!S_ISREG(opened.st_mode)) {
    error = std::make_error_code(std::errc::not_supported);
  } else if (!fileio::lockFile(file.get(), fileio::LockKind::Exclusive, false)) {
    error = std::make_error_code(std::errc::device_or_resource_busy);
  } else {
    error.clear();
    return file;
  }
  return fileio::FileDescriptor(-1);
}

std::optional<ClaimedFile> ClaimedFile::claim(const std::filesystem::path& path, std::error_code& error) {
  const fileio::FileDescriptor folder = fileio::openFolderOf(path);
  if (!folder.valid()) {
    error = lastError();
    return std::nullopt;
  }
  return claimIn(folder.get(), path, error);
}

std::optional<ClaimedFile> ClaimedFile::claimIn(int folder, const std::filesystem::path& path, std::error_code& error) {
  fileio::FileDescriptor ownFolder(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
  if (!ownFolder.valid()) {
    error = lastError();
    return std::nullopt;
  }
  fileio::FileDescriptor file = claimName(folder, path.filename().string(), error);
  if (!file.valid()) return std::nullopt;
  return ClaimedFile(path, std::move(ownFolder), std::move(file));
}

ClaimedFile::ClaimedFile(std::filesystem::path path, fileio::FileDescriptor folder, fileio::FileDescriptor file)
    : path_(std::move(path)), folder_(std::move(folder)), name_(path_.filename().string()), file_(std::move(file)) {}

std::string ClaimedFile::descriptorPath() const { return platform::descriptorPath(folder_.get(), name()); }

bool ClaimedFile::holdsItsName() const { return namesFile(folder_.get(), name(), file_.get()); }

bool ClaimedFile::followNotEmpty() {
  struct stat status {};
  return follow() && ::fstat(file_.get(), &status) == 0 && status.st_size > 0;
}

bool ClaimedFile::follow() {
  struct stat held {};
  if (!file_.valid() || ::fstat(file_.get(), &held) != 0) return false;
  const fileio::FileDescriptor named(
      ::openat(folder_.get(), name().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat now {};
  if (!named.valid() || ::fstat(named.get(), &now) != 0 || !S_ISREG(now.st_mode)) return false;
  if (sameFile(held, now)) return true;
  if (!fileio::lockFile(named.get(), fileio::LockKind::Exclusive, false)) return false;
  // The held descriptor now refers to the new file; the old file's lock goes with it.
  return ::dup3(named.get(), file_.get(), O_CLOEXEC) >= 0;
}

void ClaimedFile::remove() {
  if (!file_.valid()) return;
  removeHeld(written());
  file_.close();
}

std::error_code ClaimedFile::removeName(int folder, const std::string& name) const {
  return removeHeld({folder, name, file_.get()});
}

std::error_code ClaimedFile::renameTo(int toFolder, const std::string& to, int via) {
  if (!fileio::syncFile(file_.get())) return lastError();
  // Where it was claimed, for the run's record once it is delivered.
  const fileio::FileDescriptor claimedIn(::fcntl(folder_.get(), F_DUPFD_CLOEXEC, 0));
  const std::string claimedName = name();
  const EntryIdentity claimed = identityOf(file_.get());
  std::error_code error = via >= 0 ? enter(via) : std::error_code();
  // A passage the run's record no longer takes lines for is passed by.
  if (error == std::errc::no_lock_available) {
    via = -1;
    error.clear();
  }
  if (!error) {
    // A delivered file bears no mark: parked under a written name again, it
    // is never removed as a killed run's.
    unmark(file_.get());
    // Nobody else writes `via`: the name there still names the held file.
    error = via >= 0 ? renameUnshared(written(), toFolder, to) : renameArriving(written(), toFolder, to);
    if (error) mark(file_.get());
  }
  if (error) return gone() ? std::make_error_code(std::errc::no_such_file_or_directory) : error;
  // Delivered: no longer the run's to take away, under any name it passed.
  recordStruck(claimedIn.get(), claimedName, claimed);
  recordStruck(folder_.get(), name_, claimed);
  return fileio::syncFile(toFolder) ? std::error_code() : lastError();
}

std::error_code ClaimedFile::enter(int via) {
  if (sameFolder(via, folder_.get())) return {};
  fileio::FileDescriptor passage(::fcntl(via, F_DUPFD_CLOEXEC, 0));
  if (!passage.valid()) return lastError();
  std::string fresh;
  const EntryIdentity held = identityOf(file_.get());
  // Each name tried in the passage is in the run's record before it is given.
  const auto recorded = [&](const std::string& name, const std::error_code& error) {
    if (error) recordStruck(via, name, held);
    return error;
  };
  std::error_code error = underAFreshName(fresh, [&](const std::string& name) {
    if (!recordMade(RecordedEntry::Kind::File, via, name, held)) return std::make_error_code(std::errc::no_lock_available);
    return recorded(name, linkHeld(file_.get(), via, name));
  });
  if (!error) {
    // A file put under the written name meanwhile stays; so does a name
    // another program gave the held file, a further name of the output.
    removeHeld(written());
  } else if (error == std::errc::file_exists || error == std::errc::no_lock_available || gone()) {
    return error;
  } else {
    // No further name to be had here: the written name itself passes into
    // `via`, where it is checked as the held file's.
    error = underAFreshName(fresh, [&](const std::string& name) {
      if (!recordMade(RecordedEntry::Kind::File, via, name, held)) {
        return std::make_error_code(std::errc::no_lock_available);
      }
      return recorded(name, renameNoReplaceAt(folder_.get(), name_, via, name));
    });
    if (error) return error;
    if (!namesFile(via, fresh, file_.get())) {
      renameNoReplaceAt(via, fresh, folder_.get(), name_);
      recordStruck(via, fresh, held);
      return namesAnotherFile();
    }
    recordStruck(folder_.get(), name_, held);
  }
  folder_ = std::move(passage);
  name_ = fresh;
  return {};
}

bool ClaimedFile::gone() const {
  struct stat status {};
  return ::fstat(file_.get(), &status) != 0 || status.st_nlink == 0;
}

bool removeAbandoned(const std::filesystem::path& path) {
  const fileio::FileDescriptor folder = fileio::openFolderOf(path);
  return removeAbandoned(folder.get(), path.filename().string());
}

bool removeAbandoned(int folder, const std::string& name) { return removeUnheldClaim(folder, name); }

bool isClaimed(const std::filesystem::path& path) {
  const fileio::FileDescriptor folder = fileio::openFolderOf(path);
  return isClaimed(folder.get(), path.filename().string());
}

bool isClaimed(int folder, const std::string& name) {
  const fileio::FileDescriptor file(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat status {};
  return file.valid() && ::fstat(file.get(), &status) == 0 && S_ISREG(status.st_mode) &&
         claimedByThisUser(file.get());
}

}  // namespace qm::platform
