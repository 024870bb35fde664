#include "platform/held_files/run_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/held_files/folder_entries.h"
#include "platform/held_files/private_folder.h"
#include "platform/held_files/random_name.h"
#include "platform/held_files/records_folder.h"

namespace qm::platform {
namespace {

using Kind = RecordedEntry::Kind;

constexpr int kNameAttempts = 100;
constexpr mode_t kPrivate = 0700;
// A record past this size (and twice what stood at its last rewrite) is
// made anew with only what still stands.
constexpr off_t kCompactAt = 64 * 1024;

// The run's record: made at its first entry, locked while the process
// lives, written one whole line at a time, and gone once it lists nothing.
class Record {
 public:
  std::optional<std::string> whyUnrecorded() {
    const std::lock_guard<std::mutex> guard(lock_);
    ownedHere();
    return folder_.valid() && !lost_ ? std::nullopt : std::optional(why_);
  }

  // Whether the line is whole in the record: the step it tells of is taken
  // only then. Once a line cannot be written the run goes unrecorded.
  bool made(const std::string& key, const std::string& line) {
    const std::lock_guard<std::mutex> guard(lock_);
    if (!ownedHere() || !folder_.valid() || lost_) return false;
    if (!file_.valid()) file_ = newRecord(folder_.get(), name_);
    if (!file_.valid()) {
      lose(errno);
      return false;
    }
    if (!append(line)) {
      // A record that lists nothing is no record.
      if (standing_.empty()) {
        ::unlinkat(folder_.get(), name_.c_str(), 0);
        file_ = fileio::FileDescriptor(-1);
      }
      return false;
    }
    // Standing before any rewrite, which keeps only what stands.
    standing_[key] = line;
    compactWhenDoubled();
    return true;
  }

  void struck(const std::string& key) {
    const std::lock_guard<std::mutex> guard(lock_);
    if (!ownedHere() || standing_.erase(key) == 0 || !file_.valid()) return;
    if (standing_.empty()) {
      // Nothing of the run's left to take away: no record.
      ::unlinkat(folder_.get(), name_.c_str(), 0);
      file_ = fileio::FileDescriptor(-1);
      return;
    }
    // A strike that cannot be written leaves the entry listed: a later run
    // finds it gone, or still the run's.
    if (append(struckLine(key))) compactWhenDoubled();
  }

  void struckIn(const std::string& folder) {
    std::vector<std::string> keys;
    {
      const std::lock_guard<std::mutex> guard(lock_);
      if (!ownedHere()) return;
      for (const auto& [key, line] : standing_) {
        if (key.starts_with(folder)) keys.push_back(key);
      }
    }
    for (const std::string& key : keys) struck(key);
  }

 private:
  // Whether this process's own record is at hand: a forked child's copy of
  // its parent's is not its own.
  bool ownedHere() {
    if (owner_ == ::getpid()) return true;
    owner_ = ::getpid();
    file_ = fileio::FileDescriptor(-1);
    standing_.clear();
    why_.clear();
    lost_ = false;
    compactAt_ = kCompactAt;
    folder_ = openRecordsFolder(true, why_);
    return true;
  }

  // From a line the record could not take on, the run is unrecorded.
  void lose(int error) {
    lost_ = true;
    why_ = folderPath() + " cannot take the run's record: " + std::generic_category().message(error);
  }

  std::string folderPath() const {
    const auto place = placeOf(folder_.get());
    return place ? place->path.string() : "the records folder";
  }

  // Whether the whole line was written. A part written (a full disk) is cut
  // off again, so that the next line starts a line of its own.
  bool append(const std::string& line) {
    struct stat before {};
    if (::fstat(file_.get(), &before) != 0) {
      lose(errno);
      return false;
    }
    // One write of a file opened to append: lines of threads never mix.
    const ssize_t written = ::write(file_.get(), line.data(), line.size());
    if (written != static_cast<ssize_t>(line.size())) {
      lose(written < 0 ? errno : ENOSPC);
      [[maybe_unused]] const int cut = ::ftruncate(file_.get(), before.st_size);
      return false;
    }
    return true;
  }

  // A process that runs on (a scheduler's window) records on: once its
  // record is twice what still stood at the last rewrite, it is made anew
  // with only what still stands, so the rewrites cost time linear in lines.
  void compactWhenDoubled() {
    struct stat now {};
    if (::fstat(file_.get(), &now) != 0 || now.st_size < compactAt_) return;
    std::string kept;
    for (const auto& [key, line] : standing_) kept += line;
    compactAt_ = std::max<off_t>(kCompactAt, 2 * static_cast<off_t>(kept.size()));
    std::string name;
    fileio::FileDescriptor fresh = newRecord(folder_.get(), name);
    if (!fresh.valid() || ::write(fresh.get(), kept.data(), kept.size()) != static_cast<ssize_t>(kept.size())) {
      if (fresh.valid()) ::unlinkat(folder_.get(), name.c_str(), 0);
      return;
    }
    // The old record goes only once the new one lists all it still had.
    ::unlinkat(folder_.get(), name_.c_str(), 0);
    file_ = std::move(fresh);
    name_ = name;
  }

  std::mutex lock_;
  pid_t owner_ = 0;
  fileio::FileDescriptor folder_{-1};
  std::string why_;
  fileio::FileDescriptor file_{-1};
  std::string name_;
  bool lost_ = false;  // a line could not be written
  off_t compactAt_ = kCompactAt;
  // The made lines of what still stands, by key.
  std::unordered_map<std::string, std::string> standing_;
};

Record& record() {
  // Never destroyed: threads and static objects may record until the process ends.
  static Record* const only = new Record();
  return *only;
}

// Whether the entry is in the record: only an entry known by a lasting
// identity is ever found again.
bool writeMade(const RecordedEntry& entry) {
  return (entry.identity.lasts() || isUnmade(entry.kind)) && entry.folder.identity.lasts() &&
         record().made(keyOf(entry), madeLine(entry));
}

// What an Unmade entry bears: no file has it yet.
const EntryIdentity kUnmade{0, 0, "-"};

}  // namespace

bool recordMade(Kind kind, int folder, const std::string& name, const EntryIdentity& made) {
  const auto place = placeOf(folder);
  return place && writeMade({kind, *place, name, made, {}, {}});
}

bool recordMadeFolder(Kind kind, int folder, const std::string& name, int opened) {
  return isEmptyFolder(opened) && recordMade(kind, folder, name, identityOf(opened));
}

bool recordReturning(int folder, const std::string& name, const EntryIdentity& file, int toFolder,
                     const std::string& to) {
  const auto place = placeOf(folder);
  const auto back = placeOf(toFolder);
  return place && back && back->identity.lasts() && writeMade({Kind::Returning, *place, name, file, *back, to});
}

void recordStruck(int folder, const std::string& name, const EntryIdentity& identity) {
  record().struck(keyOf(identityOf(folder), name, identity));
}

void recordStruckIn(int folder) { record().struckIn(folderKey(identityOf(folder))); }

fileio::FileDescriptor createRecordedFile(int folder, const std::string& prefix, mode_t mode, std::string& name) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    name = randomName(prefix);
    // Listed before it is made, as nothing but a name and the second it was
    // noted: a run killed right after the create leaves a file the record
    // finds. Nobody knows the name before the file stands, and once it
    // stands only this user can put a file of theirs under it, so a later
    // run takes it while it is still as made: empty, unheld, of the user's
    // own with one name, born no earlier than that second (leftovers.h).
    const EntryIdentity noted = notedNow();
    if (!recordMade(Kind::UnmadeFile, folder, name, noted)) {
      errno = ENOLCK;
      return fileio::FileDescriptor(-1);
    }
    fileio::FileDescriptor file(::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    const int failed = errno;
    const bool recorded = file.valid() && recordMade(Kind::File, folder, name, identityOf(file.get()));
    // Unrecorded, it would stay for good after a kill: it goes at once.
    if (file.valid() && !recorded && namesFile(folder, name, file.get())) ::unlinkat(folder, name.c_str(), 0);
    recordStruck(folder, name, noted);
    if (recorded) return file;
    if (file.valid()) {
      errno = ENOLCK;
      return fileio::FileDescriptor(-1);
    }
    if (failed == EEXIST) continue;
    errno = failed;
    return file;
  }
  errno = EEXIST;
  return fileio::FileDescriptor(-1);
}

fileio::FileDescriptor makeRecordedFolder(int folder, const std::string& prefix, Kind kind, std::string& name,
                                          std::error_code& error, WithoutItsLine without) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    name = randomName(prefix);
    // Listed before it is made: a kill right after leaves an empty folder
    // that the record finds. Where the record held here until this line, the
    // folder is not made without it, unless more than the record tells it.
    const bool wanted = without == WithoutItsLine::Refused && recordHoldsIn(folder);
    const auto place = placeOf(folder);
    const bool listed = place && writeMade({Kind::Unmade, *place, name, kUnmade, {}, {}});
    if (wanted && !listed) {
      error = std::make_error_code(std::errc::no_lock_available);
      return fileio::FileDescriptor(-1);
    }
    if (::mkdirat(folder, name.c_str(), kPrivate) != 0) {
      const int failed = errno;
      if (listed) recordStruck(folder, name, kUnmade);
      if (failed == EEXIST) continue;
      error = {failed, std::generic_category()};
      return fileio::FileDescriptor(-1);
    }
    // Recorded as soon as it is opened, before any look at its file system.
    const fileio::FileDescriptor made(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (made.valid()) recordMadeFolder(kind, folder, name, made.get());
    if (listed) recordStruck(folder, name, kUnmade);
    const char* why = nullptr;
    fileio::FileDescriptor checked = openOwnFolder(folder, name, error, why);
    if (!checked.valid() && made.valid()) {
      // What failed the check is no folder of the run's to keep.
      const EntryIdentity identity = identityOf(made.get());
      if (identityAt(folder, name) == identity) ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
      recordStruck(folder, name, identity);
    }
    return checked;
  }
  error = std::make_error_code(std::errc::file_exists);
  return fileio::FileDescriptor(-1);
}

std::optional<std::string> whyUnrecorded() { return record().whyUnrecorded(); }

bool recordHoldsIn(int folder) { return !whyUnrecorded() && identityOf(folder).lasts(); }

bool recordSourceStep(int folder, const std::string& name, int fd, const std::string& step) {
  // A later line of the same source replaces an earlier one.
  const auto place = placeOf(folder);
  return place && writeMade({Kind::SourceStep, *place, name, identityOf(fd), {}, step});
}

}  // namespace qm::platform
