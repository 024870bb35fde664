/*
 * Builds and parses paths of the form /proc/<pid>/fd/<n>/<name>. These let another process reach a
 * file through a folder descriptor that this process holds open.
 */
#include "platform/descriptor_path.h"

#include <unistd.h>

#include <charconv>

namespace qm::platform {
namespace {

// The process's own descriptors as another process of this user sees them.
std::string descriptorFolder() { return "/proc/" + std::to_string(::getpid()) + "/fd/"; }

}  // namespace

std::string descriptorPath(int folder, const std::string& name) {
  // Uses this process's id rather than /proc/self, because /proc/self would point to whichever
  // process resolves the path.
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
  // With pid 1234, "/proc/1234/fd/7" gives 7. "/proc/1234/fd/7/x", "/proc/1234/fd/" and
  // "/proc/1234/fd/7x" all give -1.
  return error == std::errc() && end == last && first != last ? fd : -1;
}

}  // namespace qm::platform
