// The start of the main program: regional values, the command line, the
// option file, the event-log entries, the mutex, and the choice of what
// opens. The done-list is the program folder's, where the conversion entry
// finds it itself.
#pragma once

#include <string>
#include <vector>

#include "app/startup/startup_request.h"
#include "app/startup/startup_windows.h"

namespace qm::services {
struct ProgramContext;
}

namespace qm::startup {

inline constexpr char kMutexName[] = "QuillmarkMutex";

// Runs the start with the program's arguments (without the program path) and
// returns the exit status of what it opened. Fills context.startup and
// `request`, loads the options, and holds the mutex until it returns. A
// failing step is skipped and the start goes on.
int Main(services::ProgramContext& context, StartupRequest& request, const std::vector<std::string>& arguments,
         StartupWindows& windows);

}  // namespace qm::startup
