// Per-user folders after the XDG base-directory rules.
#pragma once

#include <filesystem>
#include <optional>

namespace qm::platform {

// $HOME, else the user's entry in the password database, else "/".
std::filesystem::path homeFolder();

// The home folder when it is the running user's own: a real folder (no
// link) owned by the effective user; nothing when it is missing or another's.
std::optional<std::filesystem::path> ownHomeFolder();

// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config.
std::filesystem::path xdgConfigHome();

// The configuration folder in which the user's files may be kept and
// folders below it made: $XDG_CONFIG_HOME (an absolute path) where it is an
// existing folder, else $HOME/.config in the user's own home. Nothing where
// $XDG_CONFIG_HOME names no folder or the home is missing or another's: no
// folder is made in such a home, nor the one $XDG_CONFIG_HOME names.
std::optional<std::filesystem::path> configHomeToKeepIn();

// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share.
std::filesystem::path xdgDataHome();

// $XDG_STATE_HOME when it is an absolute path, else $HOME/.local/state.
std::filesystem::path xdgStateHome();

}  // namespace qm::platform
