// The files the conversion entry holds for the outputs of the running
// conversion, by the path each converter writes its output under. A writer
// writes into the held file itself, and the printing reads it: whatever
// stands at that path by then (a file another program renamed there, a link,
// a FIFO) is never opened, emptied, written or read. A path that no
// conversion holds (a converter run on its own) is opened as
// fileio::openForWriting opens it: only a plain file, never through a link.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace qm::engine {

class HeldOutputs {
 public:
  // The output written under `path` is the file open as `fd`, which stays
  // open until release().
  void hold(const std::filesystem::path& path, int fd);
  void release() { held_.clear(); }
  bool holds(const std::filesystem::path& path) const { return heldAt(path) >= 0; }

  // A new descriptor of the output at `path`, for writing from its start,
  // the file emptied; -1 with errno set when it cannot be had.
  int openForWriting(const std::filesystem::path& path) const;
  // The same as a stream; nullptr with errno set.
  std::FILE* openStreamForWriting(const std::filesystem::path& path) const;
  // A new read-only descriptor of the output at `path`, with an offset of its
  // own at the file's start; -1 with errno set when it cannot be had.
  int openForReading(const std::filesystem::path& path) const;

 private:
  int heldAt(const std::filesystem::path& path) const;

  std::vector<std::pair<std::filesystem::path, int>> held_;
};

}  // namespace qm::engine
