// A file shared by several programs, opened under an advisory lock of the
// whole file: shared for reading, exclusive for appending. The lock holds
// until the object goes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "fileio/file_descriptor.h"

namespace qm::platform {

class LockedFile {
 public:
  enum class Access { Read, Append };

  // Opens the file (created when missing) and waits for its lock; throws
  // std::system_error when it cannot be opened or locked.
  LockedFile(const std::filesystem::path& path, Access access);

  // The whole file; throws std::system_error on a read fault.
  std::string readAll();
  // Appends every byte; throws std::system_error on a write fault, after
  // cutting the file back to its size before, so no torn piece stays.
  void append(std::string_view bytes);
  // Closes now, so that a failing close is seen; throws std::system_error.
  void close();

 private:
  fileio::FileDescriptor file_;
};

}  // namespace qm::platform
