// Per-user folders after the XDG base-directory rules.
#pragma once

#include <filesystem>

namespace qm::platform {

// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config.
std::filesystem::path xdgConfigHome();

}  // namespace qm::platform
