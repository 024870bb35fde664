// The service program's single instance and the state it reports, kept in
// two files of the program folder so that another program can see both: the
// lock file "QmarkSvc.pid", locked for as long as the service lives, and the
// state file "QmarkSvc.state", "<state> <pid>".
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "fileio/file_descriptor.h"

namespace qm::platform {

class ServiceInstance {
 public:
  static std::filesystem::path lockFile(const std::filesystem::path& folder);
  static std::filesystem::path stateFile(const std::filesystem::path& folder);

  // Takes the folder's instance lock, without waiting, and writes this
  // process's pid into the lock file; nothing when another process holds the
  // lock or the file cannot be opened. The lock is a record lock of the
  // process: it goes when the object goes or the process ends (a crash
  // included), and also when this process closes any other descriptor of the
  // lock file, so nothing else in the holder may open it.
  static std::unique_ptr<ServiceInstance> acquire(const std::filesystem::path& folder);

  // Replaces the state file, whole, with "<state> <our pid>"; false when it
  // cannot be written.
  bool setState(int state) const;

  // The process that holds the folder's lock; nothing when none does. Another
  // process's view: the holder itself sees no holder.
  static std::optional<pid_t> holder(const std::filesystem::path& folder);

  struct State {
    int state = 0;
    pid_t pid = 0;
  };
  // What the state file says; nothing when it is missing or not of that form.
  static std::optional<State> readState(const std::filesystem::path& folder);

 private:
  ServiceInstance(std::filesystem::path folder, int fd) : folder_(std::move(folder)), file_(fd) {}

  std::filesystem::path folder_;
  fileio::FileDescriptor file_;  // the lock goes with the descriptor
};

}  // namespace qm::platform
