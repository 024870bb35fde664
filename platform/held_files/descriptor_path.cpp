#include "platform/held_files/descriptor_path.h"

#include <linux/magic.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace qm::platform {
namespace {

namespace fs = std::filesystem;

constexpr char kProc[] = "/proc";
// What PR_GET_DUMPABLE answers when other programs of the user may read
// the process's /proc entry (2 leaves it to root).
constexpr int kDumpableByUser = 1;

// This process's pid as the mounted /proc names it, which in a PID
// namespace of its own is not getpid()'s. Asked afresh each time: a forked
// child is another process.
std::string procPid() {
  std::error_code error;
  const std::string pid = fs::read_symlink(fs::path(kProc) / "self", error).string();
  // Without /proc no path reaches anything; descriptorPathFault says why.
  return pid.empty() ? std::to_string(::getpid()) : pid;
}

// The process's own descriptors as another process of this user sees them.
std::string descriptorFolder() { return std::string(kProc) + "/" + procPid() + "/fd/"; }

std::system_error unreachable(int error, const std::string& why) {
  return std::system_error(error, std::generic_category(),
                           "the office cannot reach the work folder through /proc: " + why);
}

}  // namespace

std::string ownDescriptorPath(int fd) { return std::string(kOwnDescriptors) + "/" + std::to_string(fd); }

std::string descriptorPath(int folder, const std::string& name) {
  return descriptorFolder() + std::to_string(folder) + "/" + name;
}

int descriptorOf(const std::filesystem::path& folder) {
  const std::string text = folder.string();
  const std::string prefix = descriptorFolder();
  if (!text.starts_with(prefix)) return -1;
  int fd = -1;
  const char* first = text.data() + prefix.size();
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(first, last, fd);
  return error == std::errc() && end == last && first != last ? fd : -1;
}

std::optional<std::system_error> descriptorPathFault(int folder) {
  return descriptorPathFault(folder, kProc, procPid());
}

std::optional<std::system_error> descriptorPathFault(int folder, const fs::path& proc, const std::string& pid) {
  struct stat opened {};
  if (::fstat(folder, &opened) != 0) return unreachable(errno, "descriptor " + std::to_string(folder) + " is not open");
  struct statfs mounted {};
  if (::statfs(proc.c_str(), &mounted) != 0) return unreachable(errno, proc.string() + " is not mounted");
  if (mounted.f_type != PROC_SUPER_MAGIC) return unreachable(ENOENT, proc.string() + " is not mounted");
  const fs::path entry = proc / pid / "fd" / std::to_string(folder);
  const std::string notOurs = entry.string() + " is not this program's descriptor (another PID namespace?)";
  struct stat reached {};
  if (::stat(entry.c_str(), &reached) != 0) return unreachable(errno, notOurs);
  if (reached.st_dev != opened.st_dev || reached.st_ino != opened.st_ino) return unreachable(ESRCH, notOurs);
  if (::prctl(PR_GET_DUMPABLE) != kDumpableByUser) {
    return unreachable(EACCES, "this program is not dumpable, so other programs may not read its /proc entry");
  }
  return std::nullopt;
}

}  // namespace qm::platform
