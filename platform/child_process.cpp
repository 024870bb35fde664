#include "platform/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace qm::platform {
namespace {

// Between fork and exec only async-signal-safe calls happen.

// Sends errno to the parent and ends the process.
[[noreturn]] void failChild(int report) {
  const int error = errno;
  [[maybe_unused]] const auto ignored = ::write(report, &error, sizeof error);
  ::_exit(127);
}

// Leaves the program nothing of ours: standard streams on /dev/null, every
// other descriptor closed but `report` (close-on-exec), no blocked signal and
// no handler or ignored signal carried over. Returns the descriptor to report
// through, which may have moved off 0 to 2.
int cleanSlate(int report) {
  if (report <= STDERR_FILENO) {
    report = ::fcntl(report, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (report < 0) ::_exit(127);
  }
  const int null = ::open("/dev/null", O_RDWR);
  if (null < 0) failChild(report);
  for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
    if (::dup2(null, stream) < 0) failChild(report);
  }
  const auto kept = static_cast<unsigned>(report);
  if ((kept > STDERR_FILENO + 1 && ::close_range(STDERR_FILENO + 1, kept - 1, 0) != 0) ||
      ::close_range(kept + 1, ~0U, 0) != 0) {
    failChild(report);
  }
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &byDefault, nullptr);
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  return report;
}

}  // namespace

int startDetached(const ChildCommand& command) {
  // Laid out before the fork: the child allocates nothing.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(command.program.c_str()));
  for (const auto& argument : command.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  // The write end closes on exec, so an empty read means the program runs.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return errno;
  // Two forks: the program is orphaned at once, in a session of its own that
  // it does not lead, so it neither waits for us, nor stays behind as our
  // zombie, nor takes a terminal.
  const pid_t child = ::fork();
  if (child < 0) {
    const int error = errno;
    ::close(report[0]);
    ::close(report[1]);
    return error;
  }
  if (child == 0) {
    ::close(report[0]);
    ::setsid();
    const pid_t program = ::fork();
    if (program < 0) failChild(report[1]);
    if (program > 0) ::_exit(0);
    const int out = cleanSlate(report[1]);
    ::execve(command.program.c_str(), argv.data(), environ);
    failChild(out);
  }
  ::close(report[1]);
  while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t got;
  do {
    got = ::read(report[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  const int readError = errno;
  ::close(report[0]);
  if (got == 0) return 0;
  if (got < 0) return readError;
  // A torn or empty word: the start failed, but not saying why.
  return got == sizeof error && error != 0 ? error : ECHILD;
}

}  // namespace qm::platform
