// Other runs of the program under test, as child processes of the test: one
// killed after a step of its own, one that runs on while the test looks at
// what it did, one held at a system call of its own while the test acts.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace qm::testsupport {

// Runs `step` in a child process that is killed right after it; its process
// id, no longer running.
pid_t inKilledRun(const std::function<void()>& step);

// Runs `step` in a child process that keeps running as long as the object.
class LiveRun {
 public:
  explicit LiveRun(const std::function<void()>& step);
  ~LiveRun();
  LiveRun(const LiveRun&) = delete;
  LiveRun& operator=(const LiveRun&) = delete;

 private:
  int release_[2] = {-1, -1};
  pid_t child_ = -1;
};

// Runs `step` in a child process traced from its start, which the test
// holds at a system call of the step's (ptrace), then lets go on.
class HeldRun {
 public:
  explicit HeldRun(const std::function<std::string()>& step);
  // Kills the run where it was not let go on.
  ~HeldRun();
  HeldRun(const HeldRun&) = delete;
  HeldRun& operator=(const HeldRun&) = delete;

  // Lets the run go until it enters the system call `call` (`returned`:
  // until that call has returned), where it is held; false when it ends
  // first.
  bool holdAt(long call, bool returned = false);
  // Lets the run go on to its end: what `step` returned.
  std::string result();

 private:
  pid_t child_ = -1;
  int said_ = -1;
};

}  // namespace qm::testsupport
