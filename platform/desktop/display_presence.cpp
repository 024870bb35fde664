/*
 * Detects a display from the environment alone; a variable that is set but empty counts as unset.
 */
#include "platform/desktop/display_presence.h"

#include <cstdlib>

namespace qm::platform {
namespace {

bool named(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

}  // namespace

bool displayPresent() { return named("DISPLAY") || named("WAYLAND_DISPLAY"); }

}  // namespace qm::platform
