#include "testsupport/other_runs.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qm::testsupport {

pid_t inKilledRun(const std::function<void()>& step) {
  const pid_t child = ::fork();
  if (child == 0) {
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
    while (::read(release_[0], &byte, 1) > 0) {
    }
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(release_[0]);
  char byte;
  while (::read(ready[0], &byte, 1) > 0) {
  }
  ::close(ready[0]);
}

LiveRun::~LiveRun() {
  ::close(release_[1]);
  ::waitpid(child_, nullptr, 0);
}

}  // namespace qm::testsupport
