#include "platform/settings/xdg_paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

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

// Whether `folder` is a sticky folder of the user's or root's, as /tmp:
// each entry in it is renamed or removed only by the one it belongs to.
bool stickyFolder(const std::filesystem::path& folder) {
  struct stat status {};
  return ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX) != 0 &&
         (status.st_uid == ::geteuid() || status.st_uid == 0);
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

std::filesystem::path temporaryFolder() {
  constexpr char kSystemsOwn[] = "/tmp";
  for (const char* variable : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
    const char* named = std::getenv(variable);
    if (!named) continue;
    std::string folder = named;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return !folder.empty() && (ownFolder(folder, false) || stickyFolder(folder)) ? std::filesystem::path(folder)
                                                                                 : std::filesystem::path(kSystemsOwn);
  }
  return kSystemsOwn;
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
