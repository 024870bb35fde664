// One program's hold on a file it works on: an exclusive advisory lock of the
// file, waited for while another program holds it, so that two programs
// never work on the same file at once. The hold lasts as long as the object.
// It keeps the file's folder and its name open too, so that what is done
// with the file afterwards is done to the very file held (HeldName), never
// to one that arrived under its name meanwhile.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "fileio/file_descriptor.h"
#include "platform/held_files/held_names.h"

namespace qm::platform {

class FileHold {
 public:
  enum class State {
    Held,       // the file locked; the path names it, or a newer file renamed over it before the lock
    Gone,       // no file at the path, or another one than was locked after a wait: handled meanwhile
    Abandoned,  // `stopWaiting` ended the wait
    Failed,     // the file cannot be opened or locked; see error()
  };

  // Waits for the lock, asking `stopWaiting` between tries.
  FileHold(const std::filesystem::path& path, const std::function<bool()>& stopWaiting);

  State state() const { return state_; }
  const std::error_code& error() const { return error_; }
  // The held file, open for reading.
  int fd() const { return file_.get(); }
  // The held name `name` in the held file's folder: the file itself, or
  // the link the path named it through.
  HeldName heldName(const std::string& name) const { return {folder_.get(), name, name_.get()}; }

 private:
  fileio::FileDescriptor folder_;
  fileio::FileDescriptor file_;
  fileio::FileDescriptor name_;
  State state_ = State::Failed;
  std::error_code error_;
};

}  // namespace qm::platform
