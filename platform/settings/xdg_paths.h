// Per-user folders after the XDG base-directory rules.
#pragma once

#include <filesystem>
#include <optional>

namespace qm::platform {

// $HOME, else the user's entry in the password database, else "/".
std::filesystem::path homeFolder();

// The home folder when it is the running user's own: a folder owned by the
// effective user (a link to one counts); nothing when it is missing or
// another's.
std::optional<std::filesystem::path> ownHomeFolder();

// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config.
std::filesystem::path xdgConfigHome();

// The configuration folder in which the user's files may be kept and
// folders below it made: $XDG_CONFIG_HOME (an absolute path) where it is a
// folder of the user's own (as the home), else $HOME/.config in the user's
// own home. Nothing where $XDG_CONFIG_HOME names no such folder or the home
// is missing or another's: no folder is made in such a home, nor the one
// $XDG_CONFIG_HOME names.
std::optional<std::filesystem::path> configHomeToKeepIn();

// $XDG_RUNTIME_DIR when it is an absolute path to a folder of the user's
// alone, as Qt takes one: a real folder (no link) owned by the effective
// user, mode 0700. Nothing otherwise: nothing of the run goes into another's
// runtime folder, nor into one others may enter.
std::optional<std::filesystem::path> ownRuntimeFolder();

// The temporary folder: $TMPDIR (else $TMP, $TEMP, $TEMPDIR, the first set)
// where it names a folder of the user's own (as the home) or a sticky one of
// the user's or root's, as /tmp is; else /tmp. Nothing of the run goes into
// another user's temporary folder (as `sudo -E` passes one), where the
// run's leftovers would stay, since only that user names entries there.
std::filesystem::path temporaryFolder();

// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share.
std::filesystem::path xdgDataHome();

// $XDG_STATE_HOME when it is an absolute path, else $HOME/.local/state.
std::filesystem::path xdgStateHome();

}  // namespace qm::platform
