// The start-up values that Main sets once beside the shared StartupSettings:
// what the command line asks for.
#pragma once

#include <string>

namespace qm::startup {

struct StartupRequest {
  bool hasarguments = false;   // the command line gave at least one item
  bool CONFIGURATION = false;  // only a marker in the main window's status text
  bool NOSPLASH = false;       // the main window opens without its splash window
  std::string startfile;       // not empty: convert this file in one shot
  std::string cmdtargetname;   // explicit target name, used unchanged
  std::string cmdsubfolder;    // subfolder below the target folder
};

}  // namespace qm::startup
