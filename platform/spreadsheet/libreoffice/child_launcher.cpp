#include "platform/spreadsheet/libreoffice/child_launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace qm::platform::libreoffice {
namespace {

// Runs in the child between fork and exec: async-signal-safe calls only.
[[noreturn]] void becomeChild(pid_t parent, const char* path, char* const* argv, char* const* envp) {
  ::setpgid(0, 0);
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(127);  // the parent ended before the flag was set
  const int null = ::open("/dev/null", O_RDWR);
  if (null < 0) ::_exit(127);
  ::dup2(null, STDIN_FILENO);
  ::dup2(null, STDOUT_FILENO);
  ::dup2(null, STDERR_FILENO);
  ::close_range(3, ~0U, 0);
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::signal(SIGPIPE, SIG_DFL);
  ::execve(path, argv, envp);
  ::_exit(127);
}

pid_t forkChild(const ChildProgram& program, std::string& error) {
  // Everything the child needs is laid out before the fork.
  std::vector<char*> argv;
  for (const auto& argument : program.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& entry : program.environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);

  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) becomeChild(parent, program.path.c_str(), argv.data(), envp.data());
  if (pid < 0) {
    error = std::string("fork: ") + std::strerror(errno);
    return -1;
  }
  ::setpgid(pid, pid);  // also here, so the group exists when fork returns
  return pid;
}

// The one thread that forks. It is never ended; the process's end ends it.
class Launcher {
 public:
  Launcher() { std::thread([this] { serve(); }).detach(); }

  pid_t launch(const ChildProgram& program, std::string& error) {
    std::packaged_task<pid_t()> task([&] { return forkChild(program, error); });
    auto result = task.get_future();
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
    return result.get();
  }

 private:
  void serve() {
    for (;;) {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return !tasks_.empty(); });
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::packaged_task<pid_t()>> tasks_;
};

}  // namespace

pid_t launchChild(const ChildProgram& program, std::string& error) {
  // Never destroyed: the thread waits on it until the process ends.
  static Launcher* const launcher = new Launcher;
  return launcher->launch(program, error);
}

}  // namespace qm::platform::libreoffice
