// Starting other programs from an argument list, never through a shell.
#pragma once

#include <string>
#include <vector>

namespace qm::platform {

// A program and the arguments it receives.
struct ChildCommand {
  std::string program;                 // path of the executable (no PATH search); also its argv[0]
  std::vector<std::string> arguments;  // argv[1], argv[2], ... exactly as given
};

// Starts the command detached and does not wait for it: it runs in a session
// of its own, is no child of ours (no zombie is left), has its standard
// streams on /dev/null, no other descriptor of this process, an empty signal
// mask and every signal at its default action; it gets this process's
// environment and working folder.
// Returns 0 once the program runs, else the errno of the step that failed:
// the exec's (ENOENT, EACCES, EPERM, ENOMEM, ENOEXEC, ...) or a fork's.
int startDetached(const ChildCommand& command);

}  // namespace qm::platform
