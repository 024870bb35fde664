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

}  // namespace

std::filesystem::path homeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) return user->pw_dir;
  return "/";
}

std::optional<std::filesystem::path> ownHomeFolder() {
  const auto home = homeFolder();
  struct stat status {};
  if (::lstat(home.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) {
    return std::nullopt;
  }
  return home;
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
  std::error_code error;
  return std::filesystem::is_directory(configured, error) ? std::optional(configured) : std::nullopt;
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
