/*
 * Implements the shared POSIX file helpers: reads and writes that retry after EINTR, byte
 * comparison, syncing, name-length lookups, owner-checked opening for writing, flock locks,
 * stat-based identities and uniquely named temporary files. replaceFile chains them in a fixed
 * order. TemporaryFile::create makes a file through createUniqueFile in the target's folder.
 * writeAll and syncFile fill it, and close makes a failing close visible. rename then puts it in
 * place, and keep stops the destructor from unlinking a name that now belongs to the target.
 * FileDescriptor owns each descriptor until release hands it to the caller, so every early return
 * closes it.
 */
#include "fileio/posix_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <thread>

namespace qm::fileio {
namespace {

// The umask narrows this, so with a 022 umask a new file gets 0644.
constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask, as any new file
// Keeps the permission, setuid, setgid and sticky bits of st_mode and drops the file-type bits.
constexpr mode_t kPermissionBits = 07777;
// How many name clashes createUniqueFile accepts before it gives up with EEXIST.
constexpr unsigned kNameAttempts = 100;
// Used when pathconf or fpathconf reports no positive limit.
constexpr std::size_t kUsualNameLimit = NAME_MAX;
// The pause between non-blocking tries in the stopWaiting form of lockFile.
constexpr auto kLockRetry = std::chrono::milliseconds(20);

// Device and inode name the file, while size and modification time tell its states apart. A
// rewrite of the same size still differs once the time moves by a single nanosecond.
FileIdentity identityFrom(const struct stat& s) {
  return {s.st_dev, s.st_ino, static_cast<std::int64_t>(s.st_size), static_cast<std::int64_t>(s.st_mtim.tv_sec),
          static_cast<std::int64_t>(s.st_mtim.tv_nsec)};
}

}  // namespace

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // A short write is not an error. The written bytes are dropped from the front and the rest is
    // tried again, so 100 bytes written as 60 then 40 take two rounds.
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::optional<std::string> readAll(int fd) {
  // The result grows by one appended chunk per read, up to the end of the file.
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    // A read of zero bytes is the end of the file, so an empty file gives an empty string rather
    // than nothing.
    if (got == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

bool sameContent(int a, int b) {
  struct stat first {};
  struct stat second {};
  // Only two regular files of equal size are compared byte by byte; a size difference returns
  // false without reading.
  if (::fstat(a, &first) != 0 || ::fstat(b, &second) != 0 || !S_ISREG(first.st_mode) || !S_ISREG(second.st_mode) ||
      first.st_size != second.st_size) {
    return false;
  }
  char left[64 * 1024];
  char right[sizeof left];
  // pread reads at an explicit offset, so neither descriptor's file position moves.
  for (off_t at = 0; at < first.st_size;) {
    const ssize_t got = ::pread(a, left, sizeof left, at);
    // The second file must return exactly as many bytes as the first did at the same offset. A
    // read of zero bytes before the expected end counts as a mismatch.
    if (got <= 0 || ::pread(b, right, static_cast<std::size_t>(got), at) != got ||
        std::memcmp(left, right, static_cast<std::size_t>(got)) != 0) {
      return false;
    }
    at += got;
  }
  return true;
}

bool syncFile(int fd) { return ::fsync(fd) == 0; }

bool syncPath(const std::filesystem::path& path) {
  // Read-only access is enough for fsync and also opens a folder.
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  return file.valid() && syncFile(file.get());
}

FileDescriptor openFolderOf(const std::filesystem::path& path) { return openFolderOf(AT_FDCWD, path); }

FileDescriptor openFolderOf(int folder, const std::filesystem::path& path) {
  // A bare name such as "data.csv" has no parent, so "." is opened relative to `folder`.
  const std::filesystem::path parent = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  return FileDescriptor(::openat(folder, parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

std::size_t nameLengthLimit(const std::filesystem::path& folder) {
  // An empty path is asked about as ".".
  const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<std::size_t>(limit) : kUsualNameLimit;
}

std::size_t nameLengthLimit(int folder) {
  const long limit = ::fpathconf(folder, _PC_NAME_MAX);
  return limit > 0 ? static_cast<std::size_t>(limit) : kUsualNameLimit;
}

int openForWriting(const std::filesystem::path& path) {
  // O_TRUNC only once it is known to be ours.
  FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, kNewFileMode));
  struct stat status {};
  if (!file.valid() || ::fstat(file.get(), &status) != 0) return -1;
  // O_NOFOLLOW makes open fail on a symbolic link, and O_NONBLOCK lets a FIFO open without waiting
  // for a reader. This check then refuses anything that is not a regular file owned by the
  // effective user. That gives EINVAL for a non-regular file and EPERM for another user's file,
  // before anything is truncated.
  if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
    errno = S_ISREG(status.st_mode) ? EPERM : EINVAL;
    return -1;
  }
  // Truncation comes only after the checks. Setting the flags to 0 clears O_NONBLOCK, so later
  // writes block as usual.
  if (::ftruncate(file.get(), 0) != 0 || ::fcntl(file.get(), F_SETFL, 0) != 0) return -1;
  return file.release();
}

std::FILE* streamForWriting(int fd) {
  // Wrapping the descriptor at once means it is closed on every failure path. It is released only
  // after fdopen has taken it over.
  FileDescriptor file(fd);
  if (!file.valid()) return nullptr;
  std::FILE* stream = ::fdopen(file.get(), "wb");
  if (stream != nullptr) file.release();
  return stream;
}

bool lockFile(int fd, LockKind kind, bool wait) {
  // LOCK_NB is added when not waiting, so a lock held through another open file fails at once with
  // EWOULDBLOCK.
  const int operation = (kind == LockKind::Shared ? LOCK_SH : LOCK_EX) | (wait ? 0 : LOCK_NB);
  int locked;
  do {
    locked = ::flock(fd, operation);
  } while (locked != 0 && errno == EINTR);
  return locked == 0;
}

bool lockFile(int fd, LockKind kind, const std::function<bool()>& stopWaiting) {
  for (;;) {
    // Polls with non-blocking tries instead of a blocking call, so stopWaiting is asked about
    // every 20 ms.
    if (lockFile(fd, kind, false)) return true;
    // Only contention leads to another try; any other error ends the wait.
    if (errno != EWOULDBLOCK) return false;
    if (stopWaiting && stopWaiting()) return false;
    std::this_thread::sleep_for(kLockRetry);
  }
}

std::optional<FileIdentity> identityOf(int fd) {
  struct stat s {};
  if (::fstat(fd, &s) != 0) return std::nullopt;
  return identityFrom(s);
}

std::optional<FileIdentity> identityOf(const std::filesystem::path& path) {
  struct stat s {};
  if (::stat(path.c_str(), &s) != 0) return std::nullopt;
  return identityFrom(s);
}

std::optional<mode_t> permissionsOf(const std::filesystem::path& path) {
  struct stat s {};
  if (::stat(path.c_str(), &s) != 0) return std::nullopt;
  return s.st_mode & kPermissionBits;
}

int createUniqueFile(int folder, const std::string& prefix, std::string& name, mode_t mode) {
  // Shared by every call in the process and atomic, so two threads never draw the same number. The
  // process id in the name keeps other processes' names apart.
  static std::atomic<unsigned> counter{0};
  for (unsigned attempt = 0; attempt < kNameAttempts; ++attempt) {
    // For prefix "~", process id 1234 and counter value 7, the name is "~1234-7".
    name = prefix + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    // O_EXCL makes the call fail on an existing name instead of opening that file.
    const int fd = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    // Only a name clash leads to another try; success or any other error returns at once.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

std::optional<TemporaryFile> TemporaryFile::create(const std::filesystem::path& folder, const std::string& prefix) {
  std::string name;
  // With AT_FDCWD the joined folder and prefix act as the path, so `name` receives the full path
  // that the destructor unlinks.
  const int fd = createUniqueFile(AT_FDCWD, (folder / prefix).string(), name);
  if (fd < 0) return std::nullopt;
  return TemporaryFile(name, fd);
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : path_(std::move(other.path_)), file_(other.file_.release()) {
  // Emptying the moved-from path stops its destructor from unlinking the file this object now
  // owns.
  other.path_.clear();
}

TemporaryFile::~TemporaryFile() {
  // The body removes only the name; file_'s own destructor closes the descriptor afterwards.
  if (!path_.empty()) ::unlink(path_.c_str());
}

ReplaceResult replaceFile(const std::filesystem::path& path, std::string_view bytes, std::optional<mode_t> mode,
                          const std::string& prefix) {
  // The temporary file sits in the target's own folder, so the rename stays within one file
  // system.
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  auto temp = TemporaryFile::create(folder, prefix);
  if (!temp) return ReplaceResult::NoTemporaryFile;
  // The mode is set first, then the write, fsync and close follow; the && chain stops at the first
  // failure. The close is checked because a failing close can report a lost write.
  const bool written = (!mode || ::fchmod(temp->fd(), *mode) == 0) && writeAll(temp->fd(), bytes) &&
                       syncFile(temp->fd()) && temp->close();
  // Returning here lets temp's destructor unlink the partial file, leaving `path` as it was.
  if (!written) return ReplaceResult::WriteFailed;
  if (::rename(temp->path().c_str(), path.c_str()) != 0) return ReplaceResult::RenameFailed;
  // After a successful rename, temp's path names the target, which keep protects from the
  // destructor.
  temp->keep();
  return ReplaceResult::Replaced;
}

bool linkNew(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Unlike rename, link fails when `to` already exists, so no file is ever overwritten.
  return ::link(from.c_str(), to.c_str()) == 0;
}

}  // namespace qm::fileio
