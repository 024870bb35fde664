// A file that lives in memory (a memfd) yet has a path every open() reaches,
// its contents replaced at will: fuzz targets hand each input to code that
// takes a path without touching the disk or making a file per input.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace qm::testsupport {

class MemoryFile {
 public:
  // Throws std::system_error when no memfd can be made.
  MemoryFile();
  ~MemoryFile();
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  // "/proc/self/fd/<n>": each open of it reads the current contents.
  const std::string& path() const { return path_; }
  // Makes `bytes` the whole contents. Throws std::system_error on failure.
  void assign(std::span<const std::uint8_t> bytes);

 private:
  int fd_;
  std::string path_;
};

}  // namespace qm::testsupport
