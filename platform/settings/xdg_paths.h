// Per-user folders after the XDG base-directory rules.
#pragma once

#include <filesystem>

namespace qm::platform {

// $HOME, else the user's entry in the password database, else "/".
std::filesystem::path homeFolder();

// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config.
std::filesystem::path xdgConfigHome();

// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share.
std::filesystem::path xdgDataHome();

// $XDG_STATE_HOME when it is an absolute path, else $HOME/.local/state.
std::filesystem::path xdgStateHome();

}  // namespace qm::platform
