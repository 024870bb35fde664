// Starting other programs from an argument list, never through a shell.
#pragma once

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

// The path of an executable of that name in PATH, or the name itself when it
// holds a "/" and is executable; empty when there is none.
std::string findProgram(const std::string& name);

}  // namespace qm::platform
