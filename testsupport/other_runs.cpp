/*
 * Forks the step into a child in three ways. inKilledRun waits until the child kills itself.
 * LiveRun blocks until the step is done and releases the child when destroyed, both signalled by a
 * pipe's end-of-file. HeldRun traces the child, steps it from stop to stop in holdAt, and in
 * result() detaches it and reads what the step wrote to a pipe.
 */
#include "testsupport/other_runs.h"

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>

namespace qm::testsupport {

pid_t inKilledRun(const std::function<void()>& step) {
  const pid_t child = ::fork();
  if (child == 0) {
    // SIGKILL ends the child at once, so no exit handlers run and the step never returns into the
    // test's code.
    step();
    ::raise(SIGKILL);
  }
  ::waitpid(child, nullptr, 0);
  return child;
}

LiveRun::LiveRun(const std::function<void()>& step) {
  int ready[2];
  if (::pipe(ready) != 0 || ::pipe(release_) != 0) return;
  child_ = ::fork();
  if (child_ == 0) {
    ::close(ready[0]);
    ::close(release_[1]);
    step();
    ::close(ready[1]);
    char byte;
    // The read ends at end-of-file, once the destructor closes the last write end.
    while (::read(release_[0], &byte, 1) > 0) {
    }
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(release_[0]);
  char byte;
  // The parent closed its own write end first, so end-of-file comes when the child closes ready[1]
  // after the step.
  while (::read(ready[0], &byte, 1) > 0) {
  }
  ::close(ready[0]);
}

LiveRun::~LiveRun() {
  ::close(release_[1]);
  ::waitpid(child_, nullptr, 0);
}

HeldRun::HeldRun(const std::function<std::string()>& step) {
  int said[2];
  if (::pipe(said) != 0) return;
  child_ = ::fork();
  if (child_ == 0) {
    ::close(said[0]);
    ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    ::raise(SIGSTOP);
    const std::string result = step();
    [[maybe_unused]] const ssize_t written = ::write(said[1], result.data(), result.size());
    ::_exit(0);
  }
  ::close(said[1]);
  said_ = said[0];
  int status = 0;
  if (child_ > 0 && ::waitpid(child_, &status, 0) == child_ && WIFSTOPPED(status)) {
    ::ptrace(PTRACE_SETOPTIONS, child_, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  }
}

HeldRun::~HeldRun() {
  if (child_ > 0) {
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
  }
  if (said_ >= 0) ::close(said_);
}

bool HeldRun::holdAt(long call, bool returned) {
  bool entered = false;
  for (int signal = 0;;) {
    int status = 0;
    if (child_ <= 0 || ::ptrace(PTRACE_SYSCALL, child_, nullptr, signal) != 0 ||
        ::waitpid(child_, &status, 0) != child_) {
      return false;
    }
    if (!WIFSTOPPED(status)) {
      child_ = -1;  // ended, and waited for
      return false;
    }
    signal = 0;
    // A stop other than a syscall stop carries a signal for the child, which is passed on with the
    // next PTRACE_SYSCALL.
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      signal = WSTOPSIG(status);
      continue;
    }
    __ptrace_syscall_info info{};
    if (::ptrace(PTRACE_GET_SYSCALL_INFO, child_, sizeof info, &info) <= 0) continue;
    if (entered && info.op == PTRACE_SYSCALL_INFO_EXIT) return true;
    // entered is recomputed at every syscall stop, so only the exit stop right after an entry of
    // `call` ends a `returned` wait.
    entered = info.op == PTRACE_SYSCALL_INFO_ENTRY && static_cast<long>(info.entry.nr) == call;
    if (entered && !returned) return true;
  }
}

std::string HeldRun::result() {
  // Detaching resumes the child; reading until end-of-file waits for its _exit to close the pipe.
  if (child_ > 0) ::ptrace(PTRACE_DETACH, child_, nullptr, nullptr);
  std::string said;
  char buffer[4096];
  for (ssize_t got; said_ >= 0 && (got = ::read(said_, buffer, sizeof buffer)) > 0;) {
    said.append(buffer, static_cast<std::size_t>(got));
  }
  if (child_ > 0) ::waitpid(child_, nullptr, 0);
  child_ = -1;
  return said;
}

}  // namespace qm::testsupport
