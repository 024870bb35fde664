/*
 * Keeps one service instance per folder with an fcntl write lock over the whole lock file, held
 * through the descriptor the ServiceInstance owns. acquire takes the lock and writes the pid, and
 * setState replaces the state file whole. holder and readState let another process see who holds
 * the lock and what state it last wrote.
 */
#include "platform/service_control/service_instance.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <string>

#include "platform/files/file_replace.h"

namespace qm::platform {
namespace {

constexpr mode_t kLockFileMode = 0644;

// The whole file, as every lock here covers it.
struct flock wholeFile(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  // A length of 0 from offset 0 covers the file to its end, however far it grows.
  lock.l_len = 0;
  return lock;
}

}  // namespace

std::filesystem::path ServiceInstance::lockFile(const std::filesystem::path& folder) { return folder / "QmarkSvc.pid"; }

std::filesystem::path ServiceInstance::stateFile(const std::filesystem::path& folder) {
  return folder / "QmarkSvc.state";
}

std::unique_ptr<ServiceInstance> ServiceInstance::acquire(const std::filesystem::path& folder) {
  // O_NOFOLLOW: a planted link must not make us create, lock or cut another file.
  const int fd = ::open(lockFile(folder).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kLockFileMode);
  if (fd < 0) return nullptr;
  // Owning the descriptor at once means it is closed on every failed step below.
  std::unique_ptr<ServiceInstance> instance(new ServiceInstance(folder, fd));
  struct flock lock = wholeFile(F_WRLCK);
  // F_SETLK fails at once instead of waiting when another process holds the lock.
  if (::fcntl(fd, F_SETLK, &lock) != 0) return nullptr;
  // The pid is for people reading the file; the lock is what counts.
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
    return nullptr;
  }
  return instance;
}

bool ServiceInstance::setState(int state) const {
  return writeFileAtomically(stateFile(folder_), std::to_string(state) + " " + std::to_string(::getpid()) + "\n");
}

std::optional<pid_t> ServiceInstance::holder(const std::filesystem::path& folder) {
  const fileio::FileDescriptor file(::open(lockFile(folder).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!file.valid()) return std::nullopt;
  struct flock lock = wholeFile(F_WRLCK);
  // F_GETLK leaves l_type as F_UNLCK when no lock of another process conflicts; otherwise l_pid
  // names that process.
  if (::fcntl(file.get(), F_GETLK, &lock) != 0 || lock.l_type == F_UNLCK) return std::nullopt;
  return lock.l_pid;
}

std::optional<ServiceInstance::State> ServiceInstance::readState(const std::filesystem::path& folder) {
  const auto text = readWholeFile(stateFile(folder));
  if (!text) return std::nullopt;
  State read;
  const char* at = text->data();
  const char* const end = text->data() + text->size();
  auto parsed = std::from_chars(at, end, read.state);
  // For example "4 1234\n" reads as state 4 and pid 1234; the second number must be followed by a
  // newline or the end of the text.
  if (parsed.ec != std::errc() || parsed.ptr == end || *parsed.ptr != ' ') return std::nullopt;
  parsed = std::from_chars(parsed.ptr + 1, end, read.pid);
  if (parsed.ec != std::errc() || (parsed.ptr != end && *parsed.ptr != '\n')) return std::nullopt;
  return read;
}

}  // namespace qm::platform
