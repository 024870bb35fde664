// The times the file system keeps for a file, read without opening it.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace qm::platform {

struct FileTimes {
  // Not every file system keeps a birth time.
  std::optional<std::chrono::sys_seconds> created;
  std::chrono::sys_seconds modified;
  std::chrono::sys_seconds accessed;
};

// Throws std::system_error when the path names no file or cannot be asked.
FileTimes fileTimes(const std::string& path);

}  // namespace qm::platform
