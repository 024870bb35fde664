#include "app/engine/outputs/held_outputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "fileio/file_descriptor.h"
#include "fileio/posix_file.h"
#include "platform/held_files/descriptor_path.h"

namespace qm::engine {
namespace {

// Only a plain file: a FIFO or device at the path neither blocks nor is read.
int openPlainFileForReading(const std::filesystem::path& path) {
  fileio::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat status {};
  if (!file.valid() || ::fstat(file.get(), &status) != 0) return -1;
  if (!S_ISREG(status.st_mode)) {
    errno = EINVAL;
    return -1;
  }
  if (::fcntl(file.get(), F_SETFL, 0) != 0) return -1;
  return file.release();
}

}  // namespace

void HeldOutputs::hold(const std::filesystem::path& path, int fd) { held_.emplace_back(path, fd); }

int HeldOutputs::heldAt(const std::filesystem::path& path) const {
  for (const auto& [heldPath, fd] : held_) {
    if (heldPath == path) return fd;
  }
  return -1;
}

int HeldOutputs::openForWriting(const std::filesystem::path& path) const {
  const int held = heldAt(path);
  if (held < 0) return fileio::openForWriting(path);
  // A copy of the held descriptor shares its file and its lock.
  fileio::FileDescriptor file(::fcntl(held, F_DUPFD_CLOEXEC, 0));
  if (!file.valid() || ::ftruncate(file.get(), 0) != 0 || ::lseek(file.get(), 0, SEEK_SET) != 0) return -1;
  return file.release();
}

int HeldOutputs::openForReading(const std::filesystem::path& path) const {
  const int held = heldAt(path);
  if (held < 0) return openPlainFileForReading(path);
  // Opened anew through this process's own descriptor (a copy would share
  // the writers' offset): the held file itself, read-only.
  return ::open(platform::ownDescriptorPath(held).c_str(), O_RDONLY | O_CLOEXEC);
}

std::FILE* HeldOutputs::openStreamForWriting(const std::filesystem::path& path) const {
  return fileio::streamForWriting(openForWriting(path));
}

}  // namespace qm::engine
