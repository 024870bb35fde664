// One program's hold on a file it works on: an exclusive advisory lock of the
// file, waited for while another program holds it, so that two programs
// never work on the same file at once. The hold lasts as long as the object.
#pragma once

#include <filesystem>
#include <functional>
#include <system_error>

#include "fileio/file_descriptor.h"

namespace qm::platform {

class FileHold {
 public:
  enum class State {
    Held,       // the path names the locked file
    Gone,       // no file at the path, or another one than was locked: moved or deleted meanwhile
    Abandoned,  // `stopWaiting` ended the wait
    Failed,     // the file cannot be opened or locked; see error()
  };

  // Waits for the lock, asking `stopWaiting` between tries.
  FileHold(const std::filesystem::path& path, const std::function<bool()>& stopWaiting);

  State state() const { return state_; }
  const std::error_code& error() const { return error_; }

 private:
  fileio::FileDescriptor file_;
  State state_ = State::Failed;
  std::error_code error_;
};

}  // namespace qm::platform
