#include "platform/spreadsheet/libreoffice/document_locks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <vector>

#include "fileio/file_descriptor.h"
#include "fileio/posix_file.h"
#include "platform/held_files/descriptor_path.h"
#include "platform/held_files/held_names.h"
#include "platform/spreadsheet/libreoffice/file_url.h"

namespace qm::platform::libreoffice {
namespace {

namespace fs = std::filesystem;

// The fields of a lock record.
enum LockField : std::size_t { kOfficeUser, kSystemUser, kHost, kTime, kProfile, kLockFields };
constexpr std::uintmax_t kLargestLockFile = 64 * 1024;
// The layout of the profiles folder (OfficeProfile::forThisRun).
constexpr std::string_view kRunPrefix = "run-";
constexpr std::string_view kInstallation = "/profile";
constexpr std::string_view kRunLockSuffix = ".lock";
constexpr std::string_view kLockPrefix = ".~lock.";
constexpr std::string_view kLockSuffix = "#";

std::string withoutTrailingSlash(std::string url) {
  while (url.size() > 1 && url.back() == '/') url.pop_back();
  return url;
}

std::string lockNameOf(const fs::path& document) {
  return std::string(kLockPrefix) + document.filename().string() + std::string(kLockSuffix);
}

// The folder a document's path names: one named through a descriptor of
// this process (descriptorPath) is that descriptor's folder, whatever now
// lies at its old path; any other is opened by its path, not following a
// link.
fileio::FileDescriptor folderOf(const fs::path& document) {
  const fs::path folder = document.has_parent_path() ? document.parent_path() : fs::path(".");
  if (const int fd = descriptorOf(folder); fd >= 0) return fileio::FileDescriptor(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
  return fileio::FileDescriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// A lock file as read through the descriptor of its folder, so that a link
// put in the folder's place is not followed.
struct LockFile {
  fileio::FileDescriptor folder;
  std::string name;
  fileio::FileDescriptor file{-1};
  std::optional<std::string> text;  // nothing unless a regular file of this user no larger than a lock

  explicit LockFile(const fs::path& document) : folder(folderOf(document)), name(lockNameOf(document)) {
    if (!folder.valid()) return;
    file = fileio::FileDescriptor(::openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (!file.valid() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != ::getuid() || static_cast<std::uintmax_t>(status.st_size) > kLargestLockFile) {
      return;
    }
    text = fileio::readAll(file.get());
  }

  // Removes the file when its name still names the file that was read.
  bool remove() const {
    return text && namesFile(folder.get(), name, file.get()) && ::unlinkat(folder.get(), name.c_str(), 0) == 0;
  }
};

// The run lock of the run profile that `profile` names in the profiles
// folder; empty when it names none. The run's name is letters and digits
// only, so the run lock cannot lie outside the folder.
fs::path runLockOf(const std::string& profile, const fs::path& profilesFolder, const std::string& profilesUrl) {
  std::string_view rest = profile;
  if (profilesUrl.empty() || !rest.starts_with(profilesUrl)) return {};
  rest.remove_prefix(profilesUrl.size());
  if (!rest.starts_with('/') || !rest.ends_with(kInstallation)) return {};
  const std::string_view run = rest.substr(1, rest.size() - 1 - kInstallation.size());
  const auto letterOrDigit = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  };
  if (!run.starts_with(kRunPrefix) || run.size() == kRunPrefix.size() ||
      !std::all_of(run.begin() + kRunPrefix.size(), run.end(), letterOrDigit)) {
    return {};
  }
  return profilesFolder / (std::string(run) + std::string(kRunLockSuffix));
}

// Whether a live run holds the run lock. Our own run's lock reads as held
// too: a lock is per open file. A missing run lock is free; one that
// cannot be opened otherwise, or is no plain file, counts as held: no run
// made it, so nothing tells whether that run has ended. A FIFO in its place
// must not block, and would take a lock as readily as a free run lock.
bool runLockHeld(const fs::path& runLock) {
  const fileio::FileDescriptor lock(::open(runLock.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!lock.valid()) return errno != ENOENT;
  struct stat status {};
  if (::fstat(lock.get(), &status) != 0 || !S_ISREG(status.st_mode)) return true;
  return !fileio::lockFile(lock.get(), fileio::LockKind::Exclusive, false);
}

// The user installation the lock names, as the office's own is written.
std::string profileOf(std::string_view text) {
  const auto owner = lockOwner(text);
  return owner ? withoutTrailingSlash(owner->profile) : std::string();
}

bool stale(const std::string& text, const fs::path& profilesFolder, const std::string& profilesUrl) {
  if (text.empty()) return true;
  const fs::path runLock = runLockOf(profileOf(text), profilesFolder, profilesUrl);
  return !runLock.empty() && !runLockHeld(runLock);
}

bool removeIfStale(const fs::path& document, const fs::path& profilesFolder, const std::string& profilesUrl) {
  const LockFile lock(document);
  return lock.text && stale(*lock.text, profilesFolder, profilesUrl) && lock.remove();
}

}  // namespace

DocumentLocks::DocumentLocks(std::string profileUrl, fs::path profilesFolder)
    : profileUrl_(withoutTrailingSlash(std::move(profileUrl))),
      profilesFolder_(std::move(profilesFolder)),
      profilesUrl_(withoutTrailingSlash(fileUrl(profilesFolder_))) {}

void DocumentLocks::note(const fs::path& document) {
  if (!document.has_filename()) return;
  removeIfStale(document, profilesFolder_, profilesUrl_);
  documents_.insert(document);
}

void DocumentLocks::removeLeft() {
  for (const fs::path& document : documents_) {
    const LockFile lock(document);
    if (lock.text && (profileOf(*lock.text) == profileUrl_ || stale(*lock.text, profilesFolder_, profilesUrl_))) {
      lock.remove();
    }
  }
  documents_.clear();
}

std::optional<LockOwner> DocumentLocks::otherOffice(const fs::path& document) const {
  if (!document.has_filename()) return std::nullopt;
  const LockFile lock(document);
  if (!lock.text || stale(*lock.text, profilesFolder_, profilesUrl_)) return std::nullopt;
  auto owner = lockOwner(*lock.text);
  if (!owner || withoutTrailingSlash(owner->profile) == profileUrl_) return std::nullopt;
  return owner;
}

bool removeStaleLock(const fs::path& document, const fs::path& profilesFolder) {
  if (!document.has_filename()) return false;
  return removeIfStale(document, profilesFolder, withoutTrailingSlash(fileUrl(profilesFolder)));
}

std::string lockFileNames() { return std::string(kLockPrefix) + "?*" + std::string(kLockSuffix); }

std::optional<LockOwner> lockOwner(std::string_view text) {
  std::vector<std::string> fields(1);
  bool escaped = false;
  for (const char c : text) {
    if (escaped) {
      fields.back() += c;
      escaped = false;
    } else if (c == '\\') {
      escaped = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c == ';') {
      if (fields.size() != kLockFields) return std::nullopt;
      const std::string& user = fields[kOfficeUser].empty() ? fields[kSystemUser] : fields[kOfficeUser];
      return LockOwner{user, fields[kTime], fields[kProfile]};
    } else {
      fields.back() += c;
    }
  }
  return std::nullopt;
}

}  // namespace qm::platform::libreoffice
