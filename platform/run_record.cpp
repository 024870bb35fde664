#include "platform/run_record.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <functional>
#include <limits>
#include <mutex>
#include <sstream>

#include "platform/folder_entries.h"
#include "platform/percent_escapes.h"
#include "platform/private_folder.h"
#include "platform/random_name.h"
#include "platform/xdg_paths.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;
using Kind = RecordedEntry::Kind;

constexpr char kRecordsFolder[] = "runs";
constexpr char kRecordEnd[] = ".run";
// A record is made under this end and gets kRecordEnd once locked, so that
// no sweep ever finds a record of a living run unlocked.
constexpr char kUnusedEnd[] = ".new";
constexpr int kNameAttempts = 100;
constexpr mode_t kPrivate = 0700;
// A record past this size (some hundred entries) is made anew.
constexpr off_t kCompactAt = 64 * 1024;

char letterOf(Kind kind) {
  switch (kind) {
    case Kind::File: return 'F';
    case Kind::Returning: return 'R';
    case Kind::OwnFolder: return 'O';
    case Kind::Folder: return 'D';
  }
  return '?';
}

std::optional<Kind> kindOf(const std::string& letter) {
  if (letter == "F") return Kind::File;
  if (letter == "R") return Kind::Returning;
  if (letter == "O") return Kind::OwnFolder;
  if (letter == "D") return Kind::Folder;
  return std::nullopt;
}

// Names and paths may hold any byte but NUL: blanks, line ends and the
// escape itself are written as %XX, so that a line splits at its blanks.
std::string encoded(const std::string& text) {
  return percentEscaped(text, [](unsigned char c) { return c <= ' ' || c == '%' || c == 0x7f; });
}

// The folder's place: its path as the system knows it now, and its identity.
std::optional<RecordedEntry::Place> placeOf(int folder) {
  struct stat status {};
  if (::fstat(folder, &status) != 0) return std::nullopt;
  char path[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(folder);
  const ssize_t length = ::readlink(link.c_str(), path, sizeof path);
  // Without the path a later run could not find the entry.
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path || path[0] != '/') return std::nullopt;
  return RecordedEntry::Place{std::string(path, static_cast<std::size_t>(length)), status.st_dev, status.st_ino};
}

std::string placeText(const RecordedEntry::Place& place) {
  return std::to_string(place.device) + " " + std::to_string(place.inode) + " " + encoded(place.path.string());
}

template <typename Number>
bool readNumber(const std::string& text, Number& number) {
  unsigned long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value > std::numeric_limits<Number>::max()) {
    return false;
  }
  number = static_cast<Number>(value);
  return true;
}

bool readPlace(const std::vector<std::string>& fields, std::size_t at, RecordedEntry::Place& place) {
  const auto path = percentUnescaped(fields[at + 2]);
  if (!path || !readNumber(fields[at], place.device) || !readNumber(fields[at + 1], place.inode)) return false;
  place.path = *path;
  return true;
}

bool samePlace(const RecordedEntry::Place& a, const RecordedEntry::Place& b) {
  return a.device == b.device && a.inode == b.inode;
}

bool sameEntry(const RecordedEntry& a, const RecordedEntry& b) {
  return a.kind == b.kind && samePlace(a.folder, b.folder) && a.name == b.name && a.device == b.device &&
         a.inode == b.inode;
}

// An entry of a made ("M") or released ("X") line: kind, folder (3 fields),
// name, device and inode, and for a returning file its way back (folder,
// name).
std::optional<RecordedEntry> readLine(const std::string& line, char mark) {
  std::istringstream words(line);
  std::vector<std::string> fields;
  for (std::string field; words >> field;) fields.push_back(field);
  if (fields.size() < 8 || fields[0] != std::string(1, mark)) return std::nullopt;
  RecordedEntry entry;
  const auto kind = kindOf(fields[1]);
  const auto name = percentUnescaped(fields[5]);
  if (!kind || !name || !readPlace(fields, 2, entry.folder) || !readNumber(fields[6], entry.device) ||
      !readNumber(fields[7], entry.inode)) {
    return std::nullopt;
  }
  entry.kind = *kind;
  entry.name = *name;
  if (entry.kind != Kind::Returning) return fields.size() == 8 ? std::optional(entry) : std::nullopt;
  const auto to = fields.size() == 12 ? percentUnescaped(fields[11]) : std::nullopt;
  if (!to || !readPlace(fields, 8, entry.toFolder)) return std::nullopt;
  entry.to = *to;
  return entry;
}

// What the text of a record lists as made: intents, released entries and
// a line the run was writing when it was killed (a cut number could name
// another file) left out.
std::vector<RecordedEntry> entriesOf(std::string text) {
  std::vector<RecordedEntry> entries;
  text.erase(text.find_last_of('\n') == std::string::npos ? 0 : text.find_last_of('\n') + 1);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (auto entry = readLine(line, 'M')) entries.push_back(std::move(*entry));
    if (const auto released = readLine(line, 'X')) {
      std::erase_if(entries, [&](const RecordedEntry& entry) { return sameEntry(entry, *released); });
    }
  }
  return entries;
}

std::string textOf(int record) {
  std::string text;
  char buffer[65536];
  for (ssize_t got = 0; (got = ::pread(record, buffer, sizeof buffer, static_cast<off_t>(text.size()))) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

// A line of a record, as readLine reads it: an intent ("I") without the
// entry's device and inode, a made ("M") or released ("X") entry with them.
std::string lineOf(char mark, const RecordedEntry& entry) {
  std::string line = std::string(1, mark) + " " + letterOf(entry.kind) + " " + placeText(entry.folder) + " " +
                     encoded(entry.name);
  if (mark != 'I') line += " " + std::to_string(entry.device) + " " + std::to_string(entry.inode);
  if (entry.kind == Kind::Returning) line += " " + placeText(entry.toFolder) + " " + encoded(entry.to);
  return line + "\n";
}

// The run's record: made at its first entry, locked while the process
// lives, written one whole line at a time.
class Record {
 public:
  void write(const std::string& line) {
    const std::lock_guard<std::mutex> guard(lock_);
    if (owner_ != ::getpid()) open();
    if (!file_.valid()) return;
    // One write of a file opened to append: lines of threads never mix.
    [[maybe_unused]] const ssize_t written = ::write(file_.get(), line.data(), line.size());
  }

  // A process that runs on (a scheduler's window) records on: once its
  // record is large, it is made anew with only what still stands.
  void compact(const std::function<bool(const RecordedEntry&)>& stands) {
    const std::lock_guard<std::mutex> guard(lock_);
    struct stat status {};
    if (owner_ != ::getpid() || !file_.valid() || ::fstat(file_.get(), &status) != 0 || status.st_size < kCompactAt) {
      return;
    }
    std::string kept;
    for (const auto& entry : entriesOf(textOf(file_.get()))) {
      if (stands(entry)) kept += lineOf('M', entry);
    }
    const fileio::FileDescriptor folder = openRecordsFolder(false);
    std::string name;
    fileio::FileDescriptor fresh = folder.valid() ? newRecord(folder.get(), name) : fileio::FileDescriptor(-1);
    if (!fresh.valid() || ::write(fresh.get(), kept.data(), kept.size()) != static_cast<ssize_t>(kept.size())) {
      if (fresh.valid()) ::unlinkat(folder.get(), name.c_str(), 0);
      return;
    }
    // The old record goes only once the new one lists all it still had.
    ::unlinkat(folder.get(), name_.c_str(), 0);
    file_ = std::move(fresh);
    name_ = name;
  }

 private:
  void open() {
    owner_ = ::getpid();
    // A forked child's copy of its parent's record is not its own.
    file_ = fileio::FileDescriptor(-1);
    const fileio::FileDescriptor folder = openRecordsFolder(true);
    if (folder.valid()) file_ = newRecord(folder.get(), name_);
  }

  // A new record in the records folder, locked before any sweep can find
  // it; `name` gets its name.
  static fileio::FileDescriptor newRecord(int folder, std::string& name) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
      const std::string stem = randomName("", 16);
      const std::string unused = stem + kUnusedEnd;
      fileio::FileDescriptor file(
          ::openat(folder, unused.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
      if (!file.valid() && errno == EEXIST) continue;
      if (!file.valid()) break;
      name = stem + kRecordEnd;
      if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0 ||
          ::renameat2(folder, unused.c_str(), folder, name.c_str(), RENAME_NOREPLACE) != 0) {
        ::unlinkat(folder, unused.c_str(), 0);
        break;
      }
      return file;
    }
    return fileio::FileDescriptor(-1);
  }

  std::mutex lock_;
  pid_t owner_ = 0;
  fileio::FileDescriptor file_{-1};
  std::string name_;
};

Record& record() {
  // Never destroyed: threads and static objects may record until the process ends.
  static Record* const only = new Record();
  return *only;
}

// Writes the entry `name` in the open folder `folder` of status `status`
// (its device and inode; unused for an intent) with `mark`.
void writeEntry(char mark, Kind kind, int folder, const std::string& name, const struct stat& status,
                RecordedEntry::Place toFolder = {}, const std::string& to = {}) {
  const auto place = placeOf(folder);
  if (!place) return;
  record().write(lineOf(mark, {kind, *place, name, status.st_dev, status.st_ino, std::move(toFolder), to}));
}

}  // namespace

void recordIntent(Kind kind, int folder, const std::string& name) { writeEntry('I', kind, folder, name, {}); }

void recordMade(Kind kind, int folder, const std::string& name, const struct stat& made) {
  writeEntry('M', kind, folder, name, made);
}

void recordMadeFolder(Kind kind, int folder, const std::string& name, int opened) {
  struct stat status {};
  if (::fstat(opened, &status) == 0 && isEmptyFolder(opened)) recordMade(kind, folder, name, status);
}

void recordReleased(int folder, const std::string& name, const struct stat& file) {
  writeEntry('X', Kind::File, folder, name, file);
}

void recordReturning(int folder, const std::string& name, const struct stat& file, int toFolder,
                     const std::string& to) {
  if (auto back = placeOf(toFolder)) writeEntry('M', Kind::Returning, folder, name, file, std::move(*back), to);
}

fileio::FileDescriptor createRecordedFile(int folder, const std::string& prefix, mode_t mode, std::string& name) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    name = randomName(prefix);
    recordIntent(Kind::File, folder, name);
    fileio::FileDescriptor file(::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!file.valid() && errno == EEXIST) continue;
    struct stat made {};
    if (file.valid() && ::fstat(file.get(), &made) == 0) recordMade(Kind::File, folder, name, made);
    return file;
  }
  errno = EEXIST;
  return fileio::FileDescriptor(-1);
}

fileio::FileDescriptor makeRecordedFolder(int folder, const std::string& prefix, Kind kind, std::string& name,
                                          std::error_code& error) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    name = randomName(prefix);
    recordIntent(kind, folder, name);
    if (::mkdirat(folder, name.c_str(), kPrivate) != 0) {
      if (errno == EEXIST) continue;
      error = {errno, std::generic_category()};
      return fileio::FileDescriptor(-1);
    }
    const char* why = nullptr;
    fileio::FileDescriptor made = openOwnFolder(folder, name, error, why);
    if (made.valid()) recordMadeFolder(kind, folder, name, made.get());
    return made;
  }
  error = std::make_error_code(std::errc::file_exists);
  return fileio::FileDescriptor(-1);
}

fileio::FileDescriptor openRecordsFolder(bool make) {
  const fs::path state = xdgStateHome() / "quillmark";
  std::error_code ignored;
  if (make) fs::create_directories(state, ignored);
  const fileio::FileDescriptor parent(::open(state.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent.valid()) return fileio::FileDescriptor(-1);
  if (make) ::mkdirat(parent.get(), kRecordsFolder, kPrivate);
  std::error_code error;
  const char* why = nullptr;
  return openOwnFolder(parent.get(), kRecordsFolder, error, why);
}

bool isRecordName(const std::string& name) { return name.ends_with(kRecordEnd); }

bool isUnusedRecordName(const std::string& name) { return name.ends_with(kUnusedEnd); }

std::vector<RecordedEntry> readRecord(int record) { return entriesOf(textOf(record)); }

void compactRecord(const std::function<bool(const RecordedEntry&)>& stands) { record().compact(stands); }

}  // namespace qm::platform
