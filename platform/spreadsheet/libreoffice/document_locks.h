// The lock files the office keeps beside the documents it has open for
// editing (".~lock.<name>#"). An office that ends itself removes them; one
// that was killed, or that could not write one (a full disk), leaves them,
// and a lock left beside a document blocks that name for every later office.
//
// The rule for one document's lock file: it is stale, and removed, when it
// is empty, or when it names a profile of ours ("run-XXXXXX/profile" in the
// profiles folder) whose run lock ("run-XXXXXX.lock" there) no live run
// holds. A lock that cannot be read, that is not a regular file of this
// user or too large for a lock, that names another user installation, or
// that names the profile of a live run, or of one whose run lock is no
// plain file, is left alone. A lock file is read and removed through a
// descriptor of its folder, never through a link put in the folder's place;
// the folder of a document named by a descriptor path (descriptorPath) is
// that descriptor's.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace qm::platform::libreoffice {

// The office that a lock file's record names.
struct LockOwner {
  std::string user;     // the office user's name, else the system user's
  std::string since;    // when it took the lock, as it wrote the time
  std::string profile;  // its user installation
};

class DocumentLocks {
 public:
  // `profileUrl`: the office's user installation as its lock files name
  // it; `profilesFolder`: the folder of this user's run profiles.
  DocumentLocks(std::string profileUrl, std::filesystem::path profilesFolder);

  // A document the office is about to open for editing or store: a stale
  // lock beside it goes at once.
  void note(const std::filesystem::path& document);
  // Removes the noted documents' lock files that name the office's profile
  // or are stale; call once the office process has ended.
  void removeLeft();
  // The other office whose lock beside the document keeps it from this
  // office: a lock that names another office and is not stale. Nothing
  // when no such lock can be read there.
  std::optional<LockOwner> otherOffice(const std::filesystem::path& document) const;

 private:
  std::string profileUrl_;
  std::filesystem::path profilesFolder_;
  std::string profilesUrl_;
  std::set<std::filesystem::path> documents_;  // whose lock files to remove
};

// Removes the document's lock file when it is stale; true when it did.
bool removeStaleLock(const std::filesystem::path& document, const std::filesystem::path& profilesFolder);

// The names of documents' lock files, as an fnmatch pattern.
std::string lockFileNames();

// The office a lock file's text names: its record of five fields (office
// user, system user, host, time, user installation) up to ";", with the
// escapes of "\\", "," and ";" undone. Nothing unless it holds that record.
std::optional<LockOwner> lockOwner(std::string_view text);

}  // namespace qm::platform::libreoffice
