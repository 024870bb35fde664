// A fresh folder of a test on another file system than a given folder's,
// when the machine has one (the RAM disk at /dev/shm), removed with what it
// holds: where moves become copies.
#pragma once

#include <filesystem>

namespace qm::testsupport {

class OtherFileSystemFolder {
 public:
  // A folder made 0755 on another file system than `near`'s.
  explicit OtherFileSystemFolder(const std::filesystem::path& near);
  ~OtherFileSystemFolder();
  OtherFileSystemFolder(const OtherFileSystemFolder&) = delete;
  OtherFileSystemFolder& operator=(const OtherFileSystemFolder&) = delete;

  // Empty where there is none.
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace qm::testsupport
