// Other runs of the program under test, as child processes of the test: one
// killed after a step of its own, one that runs on while the test looks at
// what it did.
#pragma once

#include <sys/types.h>

#include <functional>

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

}  // namespace qm::testsupport
