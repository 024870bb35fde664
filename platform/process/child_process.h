// Starting other programs from an argument list, never through a shell.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace qm::platform {

// A program and the arguments it receives.
struct ChildCommand {
  std::string program;                 // path of the executable; also its argv[0]
  std::vector<std::string> arguments;  // argv[1], argv[2], ... exactly as given
};

// Every program started here gets this process's environment and working
// folder, and nothing else of it: no descriptor beyond its standard streams,
// an empty signal mask and every signal at its default action.

// Starts the command detached and does not wait for it: it runs in a session
// of its own, is no child of ours (no zombie is left) and has its standard
// streams on /dev/null. The program is not looked up in PATH.
// Returns 0 once the program runs, else the errno of the step that failed:
// the exec's (ENOENT, EACCES, EPERM, ENOMEM, ENOEXEC, ...) or a fork's.
int startDetached(const ChildCommand& command);

struct CommandResult {
  int startError = 0;   // as startDetached returns it; the rest is empty unless 0
  int exitStatus = -1;  // the exit code; -1 when a signal ended the program
  std::string output;   // standard output and errors together
};

// Runs the command and waits for its end, standard input on /dev/null. A
// program without "/" in its name is looked up in PATH.
CommandResult runCommand(const ChildCommand& command);

// A program started by us in a process group of its own (its pid is the
// group's id), given nothing of ours as above, and ours until reaped: while
// it is not reaped its pid, and so its group's id, cannot be taken by
// another process, so the group can be signalled safely.
class GroupChild {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts the command (not looked up in PATH); nothing, with the errno of
  // the step that failed in `error`, when the program could not run.
  static std::unique_ptr<GroupChild> start(const ChildCommand& command, int& error);
  // A program still ours is killed with its group and reaped.
  ~GroupChild();
  GroupChild(const GroupChild&) = delete;
  GroupChild& operator=(const GroupChild&) = delete;

  pid_t pid() const { return pid_; }

  // Waits until the program has ended or the deadline has passed; true when
  // it has ended. An ended program stays unreaped until reap().
  bool waitEnd(Clock::time_point deadline);
  // Sends the signal to every process of the group; false once the program
  // is reaped or when the group is gone.
  bool signalGroup(int signal);
  // Waits for the end and reaps the program: its exit code, or 128 plus the
  // signal that ended it. Its group may live on in programs it started.
  int reap();

 private:
  GroupChild(pid_t pid, int pidFd) : pid_(pid), pidFd_(pidFd) {}

  pid_t pid_;
  int pidFd_;  // readable once the program has ended; -1 where the system has none
  bool reaped_ = false;
  int status_ = 0;
};

// The path of an executable of that name in PATH, or the name itself when it
// holds a "/" and is executable; empty when there is none.
std::string findProgram(const std::string& name);

}  // namespace qm::platform
