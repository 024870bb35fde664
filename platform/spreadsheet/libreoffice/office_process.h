// One office process and its process group, from start to reaping.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/spreadsheet/libreoffice/child_launcher.h"

namespace qm::platform::libreoffice {

class OfficeProcess {
 public:
  // Nothing, with `error` saying why, when the program cannot be started.
  static std::unique_ptr<OfficeProcess> start(const ChildProgram& program, std::string& error);
  // Kills the group and reaps the process when that has not happened yet.
  ~OfficeProcess();
  OfficeProcess(const OfficeProcess&) = delete;
  OfficeProcess& operator=(const OfficeProcess&) = delete;

  pid_t pid() const { return pid_; }
  // The exit code once the process has ended (128 + signal when a signal
  // ended it); nothing while it runs.
  std::optional<int> exitCode();
  // Waits at most `limit` for the process to end; true when it has.
  bool waitForExit(std::chrono::milliseconds limit);
  // SIGKILL to the whole group; safe from any thread, at any time.
  void killGroup();

 private:
  OfficeProcess(pid_t pid, int pidfd) : pid_(pid), pidfd_(pidfd) {}
  // Reaps the process when it has ended; the caller holds the mutex.
  void reapLocked(bool wait);

  const pid_t pid_;
  const int pidfd_;  // -1 when the kernel gives none; then waits poll
  std::mutex mutex_;
  std::optional<int> exitCode_;
};

}  // namespace qm::platform::libreoffice
