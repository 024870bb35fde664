// A named lock that lives as long as its owner: a lock file held under a
// shared lock, so any number of instances hold it at once and another
// process can see that one is running.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "fileio/file_descriptor.h"

namespace qm::platform {

class NamedMutex {
 public:
  // Opens or creates "<folder>/<name>.lock" and takes a shared lock on it;
  // nothing when the file cannot be opened or locked.
  static std::unique_ptr<NamedMutex> create(const std::filesystem::path& folder, const std::string& name);

  static std::filesystem::path lockFile(const std::filesystem::path& folder, const std::string& name);

 private:
  explicit NamedMutex(int fd) : file_(fd) {}

  fileio::FileDescriptor file_;  // the lock goes with the descriptor
};

}  // namespace qm::platform
