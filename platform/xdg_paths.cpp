/*
 * Finds the user's configuration folder, from the environment first and the password database
 * after.
 */
#include "platform/xdg_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace qm::platform {
namespace {

std::filesystem::path homeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) return user->pw_dir;
  // Without either, the root folder is used, so the result is never empty.
  return "/";
}

}  // namespace

std::filesystem::path xdgConfigHome() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/') return config;
  return homeFolder() / ".config";
}

}  // namespace qm::platform
