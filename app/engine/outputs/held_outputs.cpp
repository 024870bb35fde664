#include "app/engine/outputs/held_outputs.h"

#include <fcntl.h>
#include <unistd.h>

#include "fileio/file_descriptor.h"
#include "fileio/posix_file.h"

namespace qm::engine {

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

std::FILE* HeldOutputs::openStreamForWriting(const std::filesystem::path& path) const {
  return fileio::streamForWriting(openForWriting(path));
}

}  // namespace qm::engine
