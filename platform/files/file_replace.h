// Whole-file reads and replacements that another process never sees half done.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace qm::platform {

// The file's bytes, or nothing when it cannot be read (missing, no access).
std::optional<std::string> readWholeFile(const std::filesystem::path& path);
// The bytes of the file open as `fd`, from its start whatever its offset (the
// offset moves on); nothing when it cannot be read (also for a FIFO).
std::optional<std::string> readWholeFile(int fd);

// Writes the bytes to a temporary file in the same folder, flushes it to disk
// and renames it over the path. False when any step fails; the old file is
// then unchanged.
bool writeFileAtomically(const std::filesystem::path& path, const std::string& bytes);

// Read-modify-write under an exclusive advisory lock of the file, so that two
// programs changing the same file one after the other both keep their change.
// A missing file is created (its folder must exist). `change` gets the current
// bytes and returns the new ones, or nothing to leave the file as it is.
// False when the file cannot be opened, locked, read or replaced.
bool updateFileLocked(const std::filesystem::path& path,
                      const std::function<std::optional<std::string>(const std::string& current)>& change);

}  // namespace qm::platform
