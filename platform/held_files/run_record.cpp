#include "platform/held_files/run_record.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <cstdint>
#include <limits>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "platform/held_files/folder_entries.h"
#include "platform/held_files/held_names.h"
#include "platform/text/percent_escapes.h"
#include "platform/held_files/private_folder.h"
#include "platform/held_files/random_name.h"
#include "platform/settings/xdg_paths.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;
using Kind = RecordedEntry::Kind;

constexpr char kRecordEnd[] = ".run";
// A record is made under this end and gets kRecordEnd once locked, so that
// no sweep ever finds a record of a living run unlocked.
constexpr char kUnusedEnd[] = ".new";
// A record the program cannot finish (lines it cannot read, more entries
// than it takes) is kept for the user under this end, and read no more.
constexpr char kSetAsideEnd[] = ".kept";
constexpr int kNameAttempts = 100;
constexpr mode_t kPrivate = 0700;
// A record past this size (and twice what stood at its last rewrite) is
// made anew with only what still stands.
constexpr off_t kCompactAt = 64 * 1024;
// What a sweep takes of one record at most: a line longer than any the
// program writes is damage, and a record never lists this many entries.
constexpr std::size_t kLongestLine = 64 * 1024;
constexpr std::size_t kMostEntries = 10000;

char letterOf(Kind kind) {
  switch (kind) {
    case Kind::File: return 'F';
    case Kind::Returning: return 'R';
    case Kind::OwnFolder: return 'O';
    case Kind::Folder: return 'D';
    case Kind::SourceStep: return 'S';
    case Kind::Unmade: return 'U';
  }
  return '?';
}

std::optional<Kind> kindOf(std::string_view letter) {
  if (letter == "F") return Kind::File;
  if (letter == "R") return Kind::Returning;
  if (letter == "O") return Kind::OwnFolder;
  if (letter == "D") return Kind::Folder;
  if (letter == "S") return Kind::SourceStep;
  if (letter == "U") return Kind::Unmade;
  return std::nullopt;
}

// Names and paths may hold any byte but NUL: blanks, line ends and the
// escape itself are written as %XX, so that a line splits at its blanks.
std::string encoded(std::string_view text) {
  return percentEscaped(text, [](unsigned char c) { return c <= ' ' || c == '%' || c == 0x7f; });
}

// NTFS (ntfs-3g) gives no birth time but its own creation time, as an
// extended attribute of 100-nanosecond units; `path` leads to the entry,
// through a link only where `follow` (a descriptor's own /proc link).
std::optional<std::string> ntfsCreation(const char* path, bool follow) {
  constexpr char kCreation[] = "system.ntfs_crtime";
  std::uint64_t creation = 0;
  const ssize_t got = follow ? ::getxattr(path, kCreation, &creation, sizeof creation)
                             : ::lgetxattr(path, kCreation, &creation, sizeof creation);
  if (got != static_cast<ssize_t>(sizeof creation) || creation == 0) {
    return std::nullopt;
  }
  return "c" + std::to_string(creation);
}

std::optional<EntryIdentity> statxIdentity(int folder, const char* name, int flags) {
  struct statx status {};
  if (::statx(folder, name, flags | AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &status) != 0) {
    return std::nullopt;
  }
  EntryIdentity identity;
  identity.device = makedev(status.stx_dev_major, status.stx_dev_minor);
  identity.inode = status.stx_ino;
  identity.lasting = "-";
  if ((status.stx_mask & STATX_BTIME) != 0) {
    identity.lasting = "b" + std::to_string(status.stx_btime.tv_sec) + "." + std::to_string(status.stx_btime.tv_nsec);
    return identity;
  }
  // Reached through /proc, which an O_PATH descriptor needs for its attributes.
  const bool itself = (flags & AT_EMPTY_PATH) != 0;
  std::string path = "/proc/self/fd/" + std::to_string(folder);
  if (!itself) path += std::string("/") + name;
  if (const auto creation = ntfsCreation(path.c_str(), itself)) identity.lasting = *creation;
  return identity;
}

// The folder's place: its path as the system knows it now, and its identity.
std::optional<RecordedEntry::Place> placeOf(int folder) {
  char path[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(folder);
  const ssize_t length = ::readlink(link.c_str(), path, sizeof path);
  // Without the path a later run could not find the entry.
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path || path[0] != '/') return std::nullopt;
  return RecordedEntry::Place{std::string(path, static_cast<std::size_t>(length)), identityOf(folder)};
}

std::string identityText(const EntryIdentity& identity) {
  return std::to_string(identity.device) + " " + std::to_string(identity.inode) + " " + identity.lasting;
}

std::string placeText(const RecordedEntry::Place& place) {
  return identityText(place.identity) + " " + encoded(place.path.string());
}

// What a made line and the line that strikes it share: the entry's folder,
// name and identity.
std::string keyOf(const EntryIdentity& folder, std::string_view name, const EntryIdentity& identity) {
  return identityText(folder) + " " + encoded(name) + " " + identityText(identity);
}

std::string keyOf(const RecordedEntry& entry) { return keyOf(entry.folder.identity, entry.name, entry.identity); }

// A made line: "M", kind, folder, name, identity, and what the kind adds (a
// returning file's way back, a source's step).
std::string madeLine(const RecordedEntry& entry) {
  std::string line = std::string("M ") + letterOf(entry.kind) + " " + placeText(entry.folder) + " " +
                     encoded(entry.name) + " " + identityText(entry.identity);
  if (entry.kind == Kind::Returning) line += " " + placeText(entry.toFolder) + " " + encoded(entry.to);
  if (entry.kind == Kind::SourceStep) line += " " + encoded(entry.to);
  return line + "\n";
}

std::string struckLine(const std::string& key) { return "X " + key + "\n"; }

template <typename Number>
bool readNumber(std::string_view text, Number& number) {
  unsigned long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value > std::numeric_limits<Number>::max()) {
    return false;
  }
  number = static_cast<Number>(value);
  return true;
}

std::vector<std::string_view> fieldsOf(std::string_view line) {
  std::vector<std::string_view> fields;
  while (!line.empty()) {
    const std::size_t blank = line.find(' ');
    fields.push_back(line.substr(0, blank));
    if (blank == std::string_view::npos) break;
    line.remove_prefix(blank + 1);
  }
  return fields;
}

bool readIdentity(const std::vector<std::string_view>& fields, std::size_t at, EntryIdentity& identity) {
  if (fields[at + 2].empty()) return false;
  identity.lasting = fields[at + 2];
  return readNumber(fields[at], identity.device) && readNumber(fields[at + 1], identity.inode);
}

bool readPlace(const std::vector<std::string_view>& fields, std::size_t at, RecordedEntry::Place& place) {
  const auto path = percentUnescaped(fields[at + 3]);
  if (!path || !readIdentity(fields, at, place.identity)) return false;
  place.path = *path;
  return true;
}

// The entry of a made line; nothing for a damaged one.
std::optional<RecordedEntry> readMade(const std::vector<std::string_view>& fields) {
  if (fields.size() < 10) return std::nullopt;
  const auto kind = kindOf(fields[1]);
  const auto name = percentUnescaped(fields[6]);
  RecordedEntry entry;
  if (!kind || !name || name->empty() || !readPlace(fields, 2, entry.folder) || !readIdentity(fields, 7, entry.identity)) {
    return std::nullopt;
  }
  entry.kind = *kind;
  entry.name = *name;
  const std::size_t expected = entry.kind == Kind::Returning ? 15 : entry.kind == Kind::SourceStep ? 11 : 10;
  if (fields.size() != expected) return std::nullopt;
  if (entry.kind == Kind::Returning && !readPlace(fields, 10, entry.toFolder)) return std::nullopt;
  if (entry.kind == Kind::Returning || entry.kind == Kind::SourceStep) {
    const auto to = percentUnescaped(fields.back());
    if (!to) return std::nullopt;
    entry.to = *to;
  }
  return entry;
}

// The records folder `levels` below the open folder `root`, each level made
// where missing when `make`, the last one checked: a real folder of this
// user's, 0700. A file system that fixes owners and modes at its mount shows
// that only where it lets nobody else in. Learnt without a file made there,
// and without a record.
fileio::FileDescriptor openLevels(fileio::FileDescriptor root, const std::vector<const char*>& levels, bool make,
                                  std::string& why) {
  fileio::FileDescriptor folder = std::move(root);
  for (const char* level : levels) {
    if (make) ::mkdirat(folder.get(), level, kPrivate);
    folder = fileio::FileDescriptor(::openat(folder.get(), level, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid()) {
      why = errno == ENOENT ? "does not exist" : errno == ELOOP || errno == ENOTDIR ? "is a link or no folder"
                                                                                    : "cannot be opened";
      return folder;
    }
  }
  struct stat status {};
  if (::fstat(folder.get(), &status) != 0) {
    why = "cannot be opened";
  } else if (status.st_uid != ::geteuid()) {
    why = "belongs to another user";
  } else if ((status.st_mode & 07777) != kPrivate) {
    why = "is not the user's alone (mode 0700)";
  } else {
    return folder;
  }
  return fileio::FileDescriptor(-1);
}

// Where records may be kept, in the order they are tried: the service
// manager's state folder's "runs", the state folder's "quillmark/runs", made
// below the user's own home or an existing state folder only, then the
// runtime folder's.
struct RecordsPlace {
  fs::path path;
  fs::path root;  // exists, or no records are kept here
  std::vector<const char*> levels;
};

std::vector<RecordsPlace> recordsPlaces() {
  std::vector<RecordsPlace> places;
  // The state folder the service manager gives a service's account (and
  // the runs it starts): theirs whatever their home.
  if (const char* given = std::getenv("STATE_DIRECTORY"); given && given[0] == '/') {
    const std::string first = std::string(given).substr(0, std::string(given).find(':'));
    places.push_back({fs::path(first) / "runs", first, {"runs"}});
  }
  const fs::path state = xdgStateHome();
  if (state == homeFolder() / ".local" / "state") {
    places.push_back({state / "quillmark" / "runs", homeFolder(), {".local", "state", "quillmark", "runs"}});
  } else {
    places.push_back({state / "quillmark" / "runs", state, {"quillmark", "runs"}});
  }
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
    places.push_back({fs::path(runtime) / "quillmark" / "runs", runtime, {"quillmark", "runs"}});
  }
  return places;
}

// The records folder of `place`, its levels made where missing when
// `make`; `why` gets why it does not serve.
fileio::FileDescriptor openRecordsPlace(const RecordsPlace& place, bool make, std::string& why) {
  fileio::FileDescriptor root(::open(place.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat status {};
  if (!root.valid()) {
    why = "has no folder " + place.root.string() + " to lie in";
  } else if (::fstat(root.get(), &status) != 0 || status.st_uid != ::geteuid()) {
    // Another's home (root's run with a user's HOME): nothing is made there.
    why = "would lie in " + place.root.string() + ", which is not the user's own";
  } else {
    return openLevels(std::move(root), place.levels, make, why);
  }
  return fileio::FileDescriptor(-1);
}

// The first records folder that serves, made where missing when `make`;
// `why` gets why none serves.
fileio::FileDescriptor openRecordsFolder(bool make, std::string& why) {
  for (const RecordsPlace& place : recordsPlaces()) {
    std::string refused;
    fileio::FileDescriptor folder = openRecordsPlace(place, make, refused);
    if (folder.valid()) return folder;
    why += (why.empty() ? "" : ", ") + place.path.string() + " " + refused;
  }
  if (why.empty()) why = "no folder for them is known";
  return fileio::FileDescriptor(-1);
}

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
    if (!file_.valid()) file_ = newRecord(name_);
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
    standing_[key] = line;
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
    append(struckLine(key));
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
    if (before.st_size + written >= compactAt_) compact();
    return true;
  }

  // A process that runs on (a scheduler's window) records on: once its
  // record is twice what still stood at the last rewrite, it is made anew
  // with only what still stands, so the rewrites cost time linear in lines.
  void compact() {
    std::string kept;
    for (const auto& [key, line] : standing_) kept += line;
    compactAt_ = std::max<off_t>(kCompactAt, 2 * static_cast<off_t>(kept.size()));
    std::string name;
    fileio::FileDescriptor fresh = newRecord(name);
    if (!fresh.valid() || ::write(fresh.get(), kept.data(), kept.size()) != static_cast<ssize_t>(kept.size())) {
      if (fresh.valid()) ::unlinkat(folder_.get(), name.c_str(), 0);
      return;
    }
    // The old record goes only once the new one lists all it still had.
    ::unlinkat(folder_.get(), name_.c_str(), 0);
    file_ = std::move(fresh);
    name_ = name;
  }

  // A new record in the records folder, locked before any sweep can find
  // it; `name` gets its name. Its random name is the run's alone, so where
  // the file system refuses the no-replace rename, a plain one serves.
  fileio::FileDescriptor newRecord(std::string& name) {
    const int folder = folder_.get();
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
      const std::string stem = randomName("", 16);
      const std::string unused = stem + kUnusedEnd;
      fileio::FileDescriptor file(
          ::openat(folder, unused.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
      if (!file.valid() && errno == EEXIST) continue;
      if (!file.valid()) break;
      name = stem + kRecordEnd;
      const bool locked = ::flock(file.get(), LOCK_EX | LOCK_NB) == 0;
      bool renamed = locked && ::renameat2(folder, unused.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0;
      if (locked && !renamed && (errno == EINVAL || errno == ENOSYS) &&
          ::faccessat(folder, name.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) != 0) {
        renamed = ::renameat(folder, unused.c_str(), folder, name.c_str()) == 0;
      }
      if (renamed) return file;
      const bool taken = locked && errno == EEXIST;
      ::unlinkat(folder, unused.c_str(), 0);
      if (taken) continue;
      break;
    }
    return fileio::FileDescriptor(-1);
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

// The record `name` in the open records folder `folder`, opened without
// blocking and locked when it is a regular file of this user's that no
// living run holds; an invalid descriptor otherwise.
fileio::FileDescriptor lockEndedRecord(int folder, const std::string& name) {
  // Without blocking: whatever else bears a record's name (a FIFO) is no record.
  fileio::FileDescriptor record(::openat(folder, name.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat status {};
  if (!record.valid() || ::fstat(record.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_uid != ::geteuid()) {
    return fileio::FileDescriptor(-1);
  }
  // A living run holds its record locked; another sweep may hold an ended one.
  if (::flock(record.get(), LOCK_EX | LOCK_NB) != 0) return fileio::FileDescriptor(-1);
  struct stat named {};
  if (::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != status.st_dev ||
      named.st_ino != status.st_ino) {
    return fileio::FileDescriptor(-1);
  }
  return record;
}

// Whether the entry is in the record: only an entry known by a lasting
// identity is ever found again.
bool writeMade(const RecordedEntry& entry) {
  return (entry.identity.lasts() || entry.kind == Kind::Unmade) && entry.folder.identity.lasts() &&
         record().made(keyOf(entry), madeLine(entry));
}

// What an Unmade entry bears: no file has it yet.
const EntryIdentity kUnmade{0, 0, "-"};

}  // namespace

EntryIdentity identityOf(int fd) {
  return statxIdentity(fd, "", AT_EMPTY_PATH).value_or(EntryIdentity{});
}

std::optional<EntryIdentity> identityAt(int folder, const std::string& name) {
  return statxIdentity(folder, name.c_str(), 0);
}

bool isListedEntry(const EntryIdentity& found, const EntryIdentity& listed) {
  return found.lasts() && found == listed;
}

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

void recordStruckIn(int folder) { record().struckIn(identityText(identityOf(folder)) + " "); }

fileio::FileDescriptor createRecordedFile(int folder, const std::string& prefix, mode_t mode, std::string& name) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    name = randomName(prefix);
    fileio::FileDescriptor file(::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!file.valid() && errno == EEXIST) continue;
    if (!file.valid() || recordMade(Kind::File, folder, name, identityOf(file.get()))) return file;
    // Unrecorded, it would stay for good after a kill: it goes at once.
    if (namesFile(folder, name, file.get())) ::unlinkat(folder, name.c_str(), 0);
    errno = ENOLCK;
    return fileio::FileDescriptor(-1);
  }
  errno = EEXIST;
  return fileio::FileDescriptor(-1);
}

fileio::FileDescriptor makeRecordedFolder(int folder, const std::string& prefix, Kind kind, std::string& name,
                                          std::error_code& error) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    name = randomName(prefix);
    // Listed before it is made: a kill right after leaves an empty folder
    // that the record finds.
    const auto place = placeOf(folder);
    const bool listed = place && writeMade({Kind::Unmade, *place, name, kUnmade, {}, {}});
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

bool recordHoldsIn(int folder) {
  if (whyUnrecorded()) return false;
  const auto identity = statxIdentity(folder, "", AT_EMPTY_PATH);
  return identity && identity->lasts();
}

bool recordSourceStep(int folder, const std::string& name, int fd, const std::string& step) {
  // A later line of the same source replaces an earlier one.
  const auto place = placeOf(folder);
  return place && writeMade({Kind::SourceStep, *place, name, identityOf(fd), {}, step});
}

std::optional<std::string> takeOverSourceStep(int folder, const std::string& name, int fd) {
  const EntryIdentity source = identityOf(fd);
  const EntryIdentity sourceFolder = identityOf(folder);
  std::optional<std::string> step;
  forEachEndedRecord([&](int records, const std::string& record, int ended) {
    bool complete = true;
    const auto entries = readRecord(ended, complete);
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const RecordedEntry& entry) {
      return entry.kind == Kind::SourceStep && isListedEntry(source, entry.identity) &&
             isListedEntry(sourceFolder, entry.folder.identity);
    });
    if (found == entries.end()) return true;
    // This run's record lists it before the ended one lets it go.
    recordSourceStep(folder, name, fd, found->to);
    strikeFromRecord(ended, *found);
    if (complete && entries.size() == 1) ::unlinkat(records, record.c_str(), 0);
    step = found->to;
    return false;
  });
  return step;
}

void forEachEndedRecord(const std::function<bool(int folder, const std::string& name, int record)>& visit) {
  for (const RecordsPlace& place : recordsPlaces()) {
    std::string why;
    const fileio::FileDescriptor folder = openRecordsPlace(place, false, why);
    if (!folder.valid()) continue;
    std::vector<std::string> names;
    forEachName(folder.get(), [&](const std::string& name) {
      if (name.ends_with(kRecordEnd) || name.ends_with(kUnusedEnd)) names.push_back(name);
    });
    for (const std::string& name : names) {
      const fileio::FileDescriptor record = lockEndedRecord(folder.get(), name);
      if (record.valid() && !visit(folder.get(), name, record.get())) return;
    }
  }
}

bool isUnusedRecordName(const std::string& name) { return name.ends_with(kUnusedEnd); }

std::vector<RecordedEntry> readRecord(int record, bool& complete) {
  std::unordered_map<std::string, RecordedEntry> standing;
  complete = true;
  const auto take = [&](std::string_view line) {
    const auto fields = fieldsOf(line);
    if (fields.size() == 8 && fields[0] == "X") {
      standing.erase(std::string(line.substr(2)));
      return;
    }
    if (fields.empty() || fields[0] != "M") {
      complete = false;
      return;
    }
    if (standing.size() >= kMostEntries) {
      complete = false;
      return;
    }
    auto entry = readMade(fields);
    // A line this version cannot read (an earlier version's) may list what
    // is still to go: the record is kept.
    if (!entry) {
      complete = false;
      return;
    }
    const std::string key = keyOf(*entry);
    standing.insert_or_assign(key, std::move(*entry));
  };
  std::string pending;
  bool skipping = false;  // in a line too long to be one of the program's
  char buffer[65536];
  off_t at = 0;
  for (ssize_t got = 0; (got = ::pread(record, buffer, sizeof buffer, at)) > 0; at += got) {
    std::string_view chunk(buffer, static_cast<std::size_t>(got));
    for (std::size_t end; (end = chunk.find('\n')) != std::string_view::npos; chunk.remove_prefix(end + 1)) {
      if (!skipping && pending.size() + end <= kLongestLine) {
        pending.append(chunk.substr(0, end));
        take(pending);
      } else {
        complete = false;
      }
      pending.clear();
      skipping = false;
    }
    // A line the run was writing when it was killed has no end: it is left
    // out, as a cut number could name another file.
    skipping = skipping || pending.size() + chunk.size() > kLongestLine;
    if (skipping) pending.clear();
    if (!skipping) pending.append(chunk);
  }
  std::vector<RecordedEntry> entries;
  entries.reserve(standing.size());
  for (auto& [key, entry] : standing) entries.push_back(std::move(entry));
  return entries;
}

std::optional<std::filesystem::path> setAsideRecord(int folder, const std::string& name) {
  const std::string kept = name.substr(0, name.size() - std::strlen(kRecordEnd)) + kSetAsideEnd;
  if (!name.ends_with(kRecordEnd) || ::renameat(folder, name.c_str(), folder, kept.c_str()) != 0) return std::nullopt;
  const auto place = placeOf(folder);
  return place ? place->path / kept : std::filesystem::path(kept);
}

void strikeFromRecord(int record, const RecordedEntry& entry) {
  const std::string line = struckLine(keyOf(entry));
  [[maybe_unused]] const ssize_t written = ::write(record, line.data(), line.size());
}

}  // namespace qm::platform
