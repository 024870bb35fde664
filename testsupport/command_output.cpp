/*
 * Runs a command in its own process group, with stdout and stderr joined on one pipe, and collects
 * the text until the pipe closes or the limit passes. On a timeout the whole group is killed and a
 * note is appended. status is set only for a normal exit within the limit.
 */
#include "testsupport/command_output.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qm::testsupport {

CommandOutput runCommand(const std::vector<std::string>& argv, std::chrono::seconds limit) {
  CommandOutput output;
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  int pipeFds[2];
  // O_CLOEXEC keeps both pipe ends out of the executed program, which gets only the dup2 copies as
  // stdout and stderr.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return output;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    ::dup2(pipeFds[1], STDOUT_FILENO);
    ::dup2(pipeFds[1], STDERR_FILENO);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  if (pid < 0) {
    ::close(pipeFds[0]);
    return output;
  }
  ::setpgid(pid, pid);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool timedOut = false;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      timedOut = true;
      break;
    }
    pollfd ready{pipeFds[0], POLLIN, 0};
    // After a poll timeout or interruption the loop goes round again and recomputes the time left.
    if (::poll(&ready, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[4096];
    const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
    // A read of 0 means every writer has closed the pipe, which ends collection.
    if (got <= 0) break;
    output.text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipeFds[0]);
  if (timedOut) ::kill(-pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!timedOut && WIFEXITED(status)) output.status = WEXITSTATUS(status);
  if (timedOut) output.text += "\n(killed after " + std::to_string(limit.count()) + " s)";
  return output;
}

}  // namespace qm::testsupport
