#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

#include "platform/file_descriptor.h"

namespace qm::platform {
namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask, as any new file
constexpr mode_t kPermissionBits = 07777;

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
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
  std::string bytes;
  char buffer[8192];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

// A temporary name beside the file, unique to this process and call.
std::filesystem::path temporaryName(const std::filesystem::path& path, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  return path.string() + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
         std::to_string(attempt);
}

// `mode` is the mode to keep, or nothing for a new file (then the umask
// narrows the usual mode, as for any new file).
bool replaceWith(const std::filesystem::path& path, const std::string& bytes, std::optional<mode_t> mode) {
  constexpr unsigned kAttempts = 100;
  for (unsigned attempt = 0; attempt < kAttempts; ++attempt) {
    const auto name = temporaryName(path, attempt);
    FileDescriptor temp(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode));
    if (!temp.valid()) {
      if (errno == EEXIST) continue;
      return false;
    }
    const bool written = (!mode || ::fchmod(temp.get(), *mode) == 0) && writeAll(temp.get(), bytes) &&
                         ::fsync(temp.get()) == 0;
    if (!written || ::rename(name.c_str(), path.c_str()) != 0) {
      ::unlink(name.c_str());
      return false;
    }
    return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(bytes).str();
}

bool writeFileAtomically(const std::filesystem::path& path, const std::string& bytes) {
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0) return replaceWith(path, bytes, existing.st_mode & kPermissionBits);
  return replaceWith(path, bytes, std::nullopt);
}

bool updateFileLocked(const std::filesystem::path& path,
                      const std::function<std::optional<std::string>(const std::string& current)>& change) {
  // The lock sits on the file's inode; a writer that renamed a new file into
  // place meanwhile leaves us holding the lock of the old one, so try again.
  for (;;) {
    FileDescriptor file(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kNewFileMode));
    if (!file.valid()) return false;
    int locked;
    do {
      locked = ::flock(file.get(), LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) return false;

    struct stat held {};
    struct stat named {};
    if (::fstat(file.get(), &held) != 0) return false;
    if (::stat(path.c_str(), &named) != 0 || named.st_ino != held.st_ino || named.st_dev != held.st_dev) continue;

    const auto current = readAll(file.get());
    if (!current) return false;
    const auto replacement = change(*current);
    if (!replacement) return true;
    return replaceWith(path, *replacement, held.st_mode & kPermissionBits);
  }
}

}  // namespace qm::platform
