#include "platform/process/named_mutex.h"

#include <fcntl.h>
#include <sys/file.h>

namespace qm::platform {

std::filesystem::path NamedMutex::lockFile(const std::filesystem::path& folder, const std::string& name) {
  return folder / (name + ".lock");
}

std::unique_ptr<NamedMutex> NamedMutex::create(const std::filesystem::path& folder, const std::string& name) {
  // O_NOFOLLOW: a planted link must not make us create or lock another file.
  const int fd = ::open(lockFile(folder, name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return nullptr;
  std::unique_ptr<NamedMutex> mutex(new NamedMutex(fd));
  if (::flock(fd, LOCK_SH | LOCK_NB) != 0) return nullptr;
  return mutex;
}

}  // namespace qm::platform
