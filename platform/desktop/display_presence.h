// Whether this process can reach a display server at all.
#pragma once

namespace qm::platform {

// True when DISPLAY or WAYLAND_DISPLAY names a display.
bool displayPresent();

}  // namespace qm::platform
