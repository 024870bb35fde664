#include "platform/settings/xdg_paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace qm::platform {
namespace {

// The variable's folder when it is set to an absolute path.
std::filesystem::path absoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value && *value == '/' ? std::filesystem::path(value) : std::filesystem::path();
}

// Whether `folder` is a folder of the running user's own: owned by the
// effective user. `alone`: also a real folder, not a link, that nobody else
// may enter (mode 0700); else a link to such a folder counts.
bool ownFolder(const std::filesystem::path& folder, bool alone) {
  constexpr mode_t kUsersAlone = 0700;
  struct stat status {};
  const int looked = alone ? ::lstat(folder.c_str(), &status) : ::stat(folder.c_str(), &status);
  return looked == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() &&
         (!alone || (status.st_mode & 0777) == kUsersAlone);
}

}  // namespace

std::filesystem::path homeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) return user->pw_dir;
  return "/";
}

std::optional<std::filesystem::path> ownHomeFolder() {
  const auto home = homeFolder();
  return ownFolder(home, false) ? std::optional(home) : std::nullopt;
}

std::filesystem::path xdgConfigHome() {
  const auto configured = absoluteFromEnvironment("XDG_CONFIG_HOME");
  return configured.empty() ? homeFolder() / ".config" : configured;
}

std::optional<std::filesystem::path> configHomeToKeepIn() {
  const auto configured = absoluteFromEnvironment("XDG_CONFIG_HOME");
  if (configured.empty()) {
    const auto home = ownHomeFolder();
    return home ? std::optional(*home / ".config") : std::nullopt;
  }
  return ownFolder(configured, false) ? std::optional(configured) : std::nullopt;
}

std::optional<std::filesystem::path> ownRuntimeFolder() {
  const auto configured = absoluteFromEnvironment("XDG_RUNTIME_DIR");
  return !configured.empty() && ownFolder(configured, true) ? std::optional(configured) : std::nullopt;
}

std::filesystem::path xdgDataHome() {
  const auto configured = absoluteFromEnvironment("XDG_DATA_HOME");
  return configured.empty() ? homeFolder() / ".local" / "share" : configured;
}

std::filesystem::path xdgStateHome() {
  const auto configured = absoluteFromEnvironment("XDG_STATE_HOME");
  return configured.empty() ? homeFolder() / ".local" / "state" : configured;
}

}  // namespace qm::platform
