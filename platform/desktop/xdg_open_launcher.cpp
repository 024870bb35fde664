#include "platform/desktop/xdg_open_launcher.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/process/child_process.h"

extern char** environ;

namespace qm::platform {
namespace {

// Sends errno to the waiting parent and ends the child; only
// async-signal-safe calls happen between fork and exec.
[[noreturn]] void failChild(int pipeOut) {
  const int error = errno;
  [[maybe_unused]] const auto ignored = ::write(pipeOut, &error, sizeof error);
  ::_exit(127);
}

}  // namespace

bool XdgOpenLauncher::open(const std::string& target, const std::string& folder) {
  const std::string program = findProgram(program_);
  if (program.empty() || target.empty()) return false;
  // A target that looks like an option is made a plain relative path.
  const std::string argument = target.front() == '-' ? "./" + target : target;
  char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()), nullptr};

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return false;
  // Two forks: the opener runs as an orphan in a session of its own, so it
  // neither waits for us nor stays behind as our zombie.
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return false;
  }
  if (child == 0) {
    ::close(report[0]);
    ::setsid();
    const pid_t opener = ::fork();
    if (opener < 0) failChild(report[1]);
    if (opener > 0) ::_exit(0);
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) failChild(report[1]);
    ::execve(program.c_str(), argv, environ);
    failChild(report[1]);
  }
  ::close(report[1]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t got;
  do {
    got = ::read(report[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  // The pipe closes without a word when exec succeeded.
  return got == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace qm::platform
