// The POSIX file pieces that every writer of whole files shares: a
// temporary file beside the target, writing and syncing it, putting it in
// place in one step, advisory locks and a file's identity. Depends on
// nothing of the project, so the reader libraries link it too.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "fileio/file_descriptor.h"

namespace qm::fileio {

// Writes every byte, retrying after interrupts; false on a write fault.
bool writeAll(int fd, std::string_view bytes);
// Reads from the current position to the end; nothing on a read fault.
std::optional<std::string> readAll(int fd);
// Whether the regular files open as `a` and `b` hold the same bytes (read
// from their starts, positions unchanged); false on a read fault.
bool sameContent(int a, int b);
// Flushes the file's data and metadata to the disk.
bool syncFile(int fd);
// The same for the file or folder at `path`; for a folder its entries, so
// that a name just given in it survives a power cut.
bool syncPath(const std::filesystem::path& path);

// The folder `path` lies in (the current folder for a bare name), opened as
// a folder; invalid, with errno set, when it cannot be.
FileDescriptor openFolderOf(const std::filesystem::path& path);
// The same with `path` taken relative to the open folder `folder`.
FileDescriptor openFolderOf(int folder, const std::filesystem::path& path);

// The longest file name, in bytes, that the folder's file system takes.
std::size_t nameLengthLimit(const std::filesystem::path& folder);
// The same for the open folder `folder`.
std::size_t nameLengthLimit(int folder);

// A file opened for writing from its start: created when missing, emptied
// when there, never through a symbolic link, and only a plain file of this
// user (a FIFO or device put in its place neither blocks nor is written;
// EPERM for a file of another user). -1 or nullptr with errno set when it
// cannot be opened.
int openForWriting(const std::filesystem::path& path);
// A binary stream writing to `fd`, which it takes over: closed also when no
// stream can be made (nullptr, errno set; also for an fd of -1).
std::FILE* streamForWriting(int fd);

enum class LockKind { Shared, Exclusive };
// Takes an advisory lock of the whole open file, held until the descriptor
// closes. Without `wait` a lock held by another open file fails at once.
bool lockFile(int fd, LockKind kind, bool wait = true);
// Waits for the lock, asking `stopWaiting` between tries; false when it said
// stop or the lock cannot be taken.
bool lockFile(int fd, LockKind kind, const std::function<bool()>& stopWaiting);

// What tells one state of a file from another: the file itself (device and
// inode), its size and its modification time to the nanosecond.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedSeconds = 0;
  std::int64_t modifiedNanoseconds = 0;
  bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> identityOf(int fd);
std::optional<FileIdentity> identityOf(const std::filesystem::path& path);

// The permission bits of an existing file.
std::optional<mode_t> permissionsOf(const std::filesystem::path& path);

// A new, empty file of a unique name in the open folder `folder` (AT_FDCWD:
// the prefix is a path): `prefix`, this process's id, "-" and a number.
// Opened for reading and writing, with `mode` narrowed by the umask; `name`
// gets its name. -1 with errno set when none can be made.
int createUniqueFile(int folder, const std::string& prefix, std::string& name, mode_t mode = 0666);

// A new, empty file of a unique name starting with `prefix` in `folder`;
// nothing when none can be made. The name is removed again when the object
// goes, unless `keep` was called (after it was renamed into place).
class TemporaryFile {
 public:
  static std::optional<TemporaryFile> create(const std::filesystem::path& folder, const std::string& prefix);
  TemporaryFile(TemporaryFile&& other) noexcept;
  TemporaryFile& operator=(TemporaryFile&&) = delete;
  ~TemporaryFile();

  const std::filesystem::path& path() const { return path_; }
  int fd() const { return file_.get(); }
  bool close() { return file_.close(); }
  void keep() { path_.clear(); }

 private:
  TemporaryFile(std::filesystem::path path, int fd) : path_(std::move(path)), file_(fd) {}
  std::filesystem::path path_;
  FileDescriptor file_;
};

// Writes `bytes` to a temporary file named `prefix`... in the folder of
// `path`, with `mode` (nothing: a new file's usual mode), flushed and
// synced, then renames it over `path` in one step. On any failure `path`
// is unchanged and the temporary file gone.
enum class ReplaceResult { Replaced, NoTemporaryFile, WriteFailed, RenameFailed };
ReplaceResult replaceFile(const std::filesystem::path& path, std::string_view bytes, std::optional<mode_t> mode,
                 const std::string& prefix);

// Gives the file `from` the further name `to`, which must not exist yet.
bool linkNew(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace qm::fileio
