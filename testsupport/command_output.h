// Runs a helper program of a test (a reader script, pdftotext) and hands
// back what it printed.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace qm::testsupport {

struct CommandOutput {
  int status = -1;   // exit code; -1 when it could not run or ran out of time
  std::string text;  // standard output and errors together
};

// Runs argv[0] (looked up in PATH, no shell) in a process group of its own;
// past `limit` the group is killed.
CommandOutput runCommand(const std::vector<std::string>& argv,
                         std::chrono::seconds limit = std::chrono::seconds(120));

}  // namespace qm::testsupport
