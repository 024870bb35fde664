// A folder below a folder the user chose (the target or the backup folder),
// as a run is given it (a subfolder path of one or more levels): made where
// missing and entered level by level. Below a folder that others may write,
// the group included, a level is entered only as a real folder, never
// through a link, which another writer could have put there to lead the
// run's outputs and recordings to where they read, change or remove them.
// Below a folder that every user may write, the folder must also be this
// user's or root's; a group member's real folder is trusted as the group is.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "fileio/file_descriptor.h"

namespace qm::platform {

// The folder `sub` below `root` (which is opened as its path says), opened;
// an invalid descriptor, the system's error and the refused level's path and
// why in words ("<path> is a link or no folder, ...", "<path> belongs to
// another user, ...") when it cannot be made or used.
fileio::FileDescriptor openSubfolder(const std::filesystem::path& root, const std::filesystem::path& sub,
                                     std::error_code& error, std::string& refused);

}  // namespace qm::platform
