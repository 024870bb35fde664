#include "platform/files/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "fileio/posix_file.h"

namespace qm::platform {
namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask, as any new file
constexpr mode_t kPermissionBits = 07777;

// The temporary file sits beside the target under the target's name.
bool replaceWith(const std::filesystem::path& path, const std::string& bytes, std::optional<mode_t> mode) {
  return fileio::replaceFile(path, bytes, mode, path.filename().string() + ".tmp") ==
         fileio::ReplaceResult::Replaced;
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

std::optional<std::string> readWholeFile(int fd) {
  if (::lseek(fd, 0, SEEK_SET) != 0) return std::nullopt;
  return fileio::readAll(fd);
}

bool writeFileAtomically(const std::filesystem::path& path, const std::string& bytes) {
  return replaceWith(path, bytes, fileio::permissionsOf(path));
}

bool updateFileLocked(const std::filesystem::path& path,
                      const std::function<std::optional<std::string>(const std::string& current)>& change) {
  // The lock sits on the file's inode; a writer that renamed a new file into
  // place meanwhile leaves us holding the lock of the old one, so try again.
  for (;;) {
    fileio::FileDescriptor file(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kNewFileMode));
    if (!file.valid() || !fileio::lockFile(file.get(), fileio::LockKind::Exclusive)) return false;

    struct stat held {};
    struct stat named {};
    if (::fstat(file.get(), &held) != 0) return false;
    if (::stat(path.c_str(), &named) != 0 || named.st_ino != held.st_ino || named.st_dev != held.st_dev) continue;

    const auto current = fileio::readAll(file.get());
    if (!current) return false;
    const auto replacement = change(*current);
    if (!replacement) return true;
    return replaceWith(path, *replacement, held.st_mode & kPermissionBits);
  }
}

}  // namespace qm::platform
