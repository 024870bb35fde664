#include "platform/process/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <cerrno>
#include <cstdlib>
#include <string_view>

extern char** environ;

namespace qm::platform {
namespace {

constexpr int kNone = -1;

// Between fork and exec only async-signal-safe calls happen.

// Sends errno to the parent and ends the process.
[[noreturn]] void failChild(int report) {
  const int error = errno;
  [[maybe_unused]] const auto ignored = ::write(report, &error, sizeof error);
  ::_exit(127);
}

// Moves a descriptor off the standard streams, which are about to be replaced.
int aboveStreams(int fd, int report) {
  if (fd > STDERR_FILENO) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (moved < 0) failChild(report);
  return moved;
}

// Leaves the program nothing of ours: standard input on /dev/null, output and
// errors on `output` (or /dev/null), every other descriptor closed but
// `report` (close-on-exec), no blocked signal and no handler or ignored
// signal carried over. Returns the descriptor to report through.
int cleanSlate(int report, int output) {
  if (report <= STDERR_FILENO) {
    report = ::fcntl(report, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (report < 0) ::_exit(127);
  }
  if (output != kNone) output = aboveStreams(output, report);
  // Not close-on-exec: it may land on a standard stream itself.
  const int null = ::open("/dev/null", O_RDWR);
  if (null < 0) failChild(report);
  const int streams[] = {null, output == kNone ? null : output, output == kNone ? null : output};
  for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
    if (::dup2(streams[stream], stream) < 0) failChild(report);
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

// argv laid out before the fork: the child allocates nothing.
std::vector<char*> argumentVector(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  return argv;
}

void waitFor(pid_t child, int* status) {
  while (::waitpid(child, status, 0) < 0 && errno == EINTR) {
  }
}

// The start's outcome from the report pipe, whose write end closes on exec:
// an empty read means the program runs.
int startOutcome(int reportIn) {
  int error = 0;
  ssize_t got;
  do {
    got = ::read(reportIn, &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  const int readError = errno;
  ::close(reportIn);
  if (got == 0) return 0;
  if (got < 0) return readError;
  // A torn or empty word: the start failed, but not saying why.
  return got == sizeof error && error != 0 ? error : ECHILD;
}

// A descriptor that becomes readable when the process ends; -1 where the
// kernel has none. Called directly: glibc 2.36 declares pidfd_open without
// C linkage.
int pidFdOf(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

}  // namespace

int startDetached(const ChildCommand& command) {
  auto argv = argumentVector(command.program, command.arguments);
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
    const int out = cleanSlate(report[1], kNone);
    ::execve(command.program.c_str(), argv.data(), environ);
    failChild(out);
  }
  ::close(report[1]);
  waitFor(child, nullptr);
  return startOutcome(report[0]);
}

CommandResult runCommand(const ChildCommand& command) {
  CommandResult result;
  const std::string program =
      command.program.find('/') == std::string::npos ? findProgram(command.program) : command.program;
  if (program.empty()) {
    result.startError = ENOENT;
    return result;
  }
  auto argv = argumentVector(command.program, command.arguments);
  int report[2];
  int output[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    result.startError = errno;
    return result;
  }
  if (::pipe2(output, O_CLOEXEC) != 0) {
    result.startError = errno;
    ::close(report[0]);
    ::close(report[1]);
    return result;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(report[0]);
    ::close(output[0]);
    const int out = cleanSlate(report[1], output[1]);
    ::execve(program.c_str(), argv.data(), environ);
    failChild(out);
  }
  const int forkError = errno;
  ::close(report[1]);
  ::close(output[1]);
  if (child < 0) {
    ::close(report[0]);
    ::close(output[0]);
    result.startError = forkError;
    return result;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(output[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    result.output.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(output[0]);
  int status = 0;
  waitFor(child, &status);
  result.startError = startOutcome(report[0]);
  if (result.startError != 0) {
    result.output.clear();
  } else if (WIFEXITED(status)) {
    result.exitStatus = WEXITSTATUS(status);
  }
  return result;
}

std::unique_ptr<GroupChild> GroupChild::start(const ChildCommand& command, int& error) {
  auto argv = argumentVector(command.program, command.arguments);
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    error = errno;
    return nullptr;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(report[0]);
    ::setpgid(0, 0);
    const int out = cleanSlate(report[1], kNone);
    ::execve(command.program.c_str(), argv.data(), environ);
    failChild(out);
  }
  const int forkError = errno;
  ::close(report[1]);
  if (child < 0) {
    ::close(report[0]);
    error = forkError;
    return nullptr;
  }
  // Also here, so the group stands before anyone signals it; after the exec
  // the child's own call has done it (EACCES then).
  ::setpgid(child, child);
  error = startOutcome(report[0]);
  if (error != 0) {
    waitFor(child, nullptr);
    return nullptr;
  }
  return std::unique_ptr<GroupChild>(new GroupChild(child, pidFdOf(child)));
}

GroupChild::~GroupChild() {
  if (!reaped_) {
    signalGroup(SIGKILL);
    reap();
  }
  if (pidFd_ >= 0) ::close(pidFd_);
}

bool GroupChild::waitEnd(Clock::time_point deadline) {
  constexpr auto kPollSlice = std::chrono::milliseconds(10);  // where there is no pidfd
  for (;;) {
    if (reaped_) return true;
    siginfo_t info{};
    // WNOWAIT: seen ended, but not reaped, so its pid stays ours.
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_) {
      return true;
    }
    const auto now = Clock::now();
    if (now >= deadline) return false;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    if (pidFd_ < 0) left = std::min<std::chrono::milliseconds>(left, kPollSlice);
    const int timeout = static_cast<int>(std::min<std::chrono::milliseconds::rep>(left.count(), 1 << 30));
    if (pidFd_ >= 0) {
      pollfd ended{pidFd_, POLLIN, 0};
      ::poll(&ended, 1, timeout);
    } else {
      ::poll(nullptr, 0, timeout);
    }
  }
}

bool GroupChild::signalGroup(int signal) { return !reaped_ && ::kill(-pid_, signal) == 0; }

int GroupChild::reap() {
  if (!reaped_) {
    waitFor(pid_, &status_);
    reaped_ = true;
  }
  if (WIFSIGNALED(status_)) return 128 + WTERMSIG(status_);
  return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

std::string findProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0 ? name : "";
  if (name.empty()) return {};
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!folders.empty()) {
    const auto end = folders.find(':');
    std::string candidate(folders.substr(0, end));
    folders.remove_prefix(end == std::string_view::npos ? folders.size() : end + 1);
    if (candidate.empty()) candidate = ".";
    candidate += "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

}  // namespace qm::platform
