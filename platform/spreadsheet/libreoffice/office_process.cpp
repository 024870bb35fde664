#include "platform/spreadsheet/libreoffice/office_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace qm::platform::libreoffice {

std::unique_ptr<OfficeProcess> OfficeProcess::start(const ChildProgram& program, std::string& error) {
  const pid_t pid = launchChild(program, error);
  if (pid < 0) return nullptr;
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  return std::unique_ptr<OfficeProcess>(new OfficeProcess(pid, pidfd));
}

OfficeProcess::~OfficeProcess() {
  killGroup();
  std::lock_guard lock(mutex_);
  reapLocked(true);
  if (pidfd_ >= 0) ::close(pidfd_);
}

void OfficeProcess::reapLocked(bool wait) {
  if (exitCode_) return;
  int status = 0;
  pid_t got;
  do {
    got = ::waitpid(pid_, &status, wait ? 0 : WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got == pid_) {
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  } else if (got < 0) {
    exitCode_ = -1;  // not our child any more: nothing left to wait for
  }
}

std::optional<int> OfficeProcess::exitCode() {
  std::lock_guard lock(mutex_);
  reapLocked(false);
  return exitCode_;
}

bool OfficeProcess::waitForExit(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (exitCode()) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    if (pidfd_ >= 0) {
      pollfd ready{pidfd_, POLLIN, 0};
      ::poll(&ready, 1, static_cast<int>(left.count()));
    } else {
      std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(10)));
    }
  }
}

void OfficeProcess::killGroup() {
  // Until the leader is reaped its pid, and so the group's id, cannot be
  // given to another process; after that the id is no longer ours.
  std::lock_guard lock(mutex_);
  if (!exitCode_) ::killpg(pid_, SIGKILL);
}

}  // namespace qm::platform::libreoffice
