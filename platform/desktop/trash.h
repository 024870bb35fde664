// The desktop's trash (the freedesktop.org trash layout in the user's data
// folder), where a deletion can be undone.
#pragma once

#include <filesystem>
#include <system_error>

namespace qm::platform {

// Moves the file into <trash>/files under a free name and records its former
// absolute path and the deletion time in <trash>/info/<name>.trashinfo.
// A file on another file system is copied into the trash and then removed.
std::error_code moveToTrash(const std::filesystem::path& file, const std::filesystem::path& trashFolder);

// The user's trash: <XDG data home>/Trash.
std::filesystem::path userTrashFolder();

}  // namespace qm::platform
