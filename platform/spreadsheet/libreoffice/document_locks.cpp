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
#include "platform/file_replace.h"
#include "platform/spreadsheet/libreoffice/file_url.h"

namespace qm::platform::libreoffice {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kProfileField = 4;
constexpr std::uintmax_t kLargestLockFile = 64 * 1024;
// The layout of the profiles folder (OfficeProfile::forThisRun).
constexpr std::string_view kRunPrefix = "run-";
constexpr std::string_view kInstallation = "/profile";
constexpr std::string_view kRunLockSuffix = ".lock";

std::string withoutTrailingSlash(std::string url) {
  while (url.size() > 1 && url.back() == '/') url.pop_back();
  return url;
}

fs::path lockFileOf(const fs::path& document) {
  return document.parent_path() / (".~lock." + document.filename().string() + "#");
}

// The lock file's text when it is a regular file of this user no larger
// than a lock; nothing otherwise.
std::optional<std::string> lockText(const fs::path& lockFile) {
  struct stat status {};
  if (::lstat(lockFile.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::getuid() ||
      static_cast<std::uintmax_t>(status.st_size) > kLargestLockFile) {
    return std::nullopt;
  }
  return readWholeFile(lockFile);
}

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
// cannot be opened otherwise counts as held.
bool runLockHeld(const fs::path& runLock) {
  const fileio::FileDescriptor lock(::open(runLock.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!lock.valid()) return errno != ENOENT;
  return !fileio::lockFile(lock.get(), fileio::LockKind::Exclusive, false);
}

bool stale(const std::string& text, const fs::path& profilesFolder, const std::string& profilesUrl) {
  if (text.empty()) return true;
  const fs::path runLock =
      runLockOf(withoutTrailingSlash(lockOwnerProfile(text)), profilesFolder, profilesUrl);
  return !runLock.empty() && !runLockHeld(runLock);
}

bool removeIfStale(const fs::path& lockFile, const fs::path& profilesFolder, const std::string& profilesUrl) {
  const auto text = lockText(lockFile);
  return text && stale(*text, profilesFolder, profilesUrl) && ::unlink(lockFile.c_str()) == 0;
}

}  // namespace

DocumentLocks::DocumentLocks(std::string profileUrl, fs::path profilesFolder)
    : profileUrl_(withoutTrailingSlash(std::move(profileUrl))),
      profilesFolder_(std::move(profilesFolder)),
      profilesUrl_(withoutTrailingSlash(fileUrl(profilesFolder_))) {}

void DocumentLocks::note(const fs::path& document) {
  if (!document.has_filename()) return;
  const fs::path lockFile = lockFileOf(document);
  removeIfStale(lockFile, profilesFolder_, profilesUrl_);
  lockFiles_.insert(lockFile);
}

void DocumentLocks::removeLeft() {
  for (const fs::path& lockFile : lockFiles_) {
    const auto text = lockText(lockFile);
    if (text && (withoutTrailingSlash(lockOwnerProfile(*text)) == profileUrl_ ||
                 stale(*text, profilesFolder_, profilesUrl_))) {
      ::unlink(lockFile.c_str());
    }
  }
  lockFiles_.clear();
}

bool removeStaleLock(const fs::path& document, const fs::path& profilesFolder) {
  if (!document.has_filename()) return false;
  return removeIfStale(lockFileOf(document), profilesFolder, withoutTrailingSlash(fileUrl(profilesFolder)));
}

std::string lockOwnerProfile(std::string_view text) {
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
      return fields.size() == kProfileField + 1 ? fields.back() : std::string();
    } else {
      fields.back() += c;
    }
  }
  return {};
}

}  // namespace qm::platform::libreoffice
