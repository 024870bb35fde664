// Where the running program file lies and how it is named on disk.
#pragma once

#include <string>

namespace qm::platform {

struct ProgramLocation {
  std::string folder;    // without a trailing "/"
  std::string fileName;  // as spelled on disk
};

// The running executable's location; empty texts when it cannot be found.
ProgramLocation currentProgramLocation();

}  // namespace qm::platform
