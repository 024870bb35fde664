// Starts child programs that must not outlive this process.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace qm::platform::libreoffice {

struct ChildProgram {
  std::string path;                      // absolute path of the executable
  std::vector<std::string> arguments;    // argv, argv[0] included
  std::vector<std::string> environment;  // the whole environment, "NAME=value"
};

// Starts the program in a process group of its own, with no standard input
// or output and no descriptor of ours, set to be killed when this process
// ends. Returns its pid, or -1 with `error` saying why.
//
// The kill-on-exit flag follows the thread that forks, not the process, so
// every child is forked by one thread that lives as long as the process.
pid_t launchChild(const ChildProgram& program, std::string& error);

}  // namespace qm::platform::libreoffice
