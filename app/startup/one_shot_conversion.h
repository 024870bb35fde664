// What the one-shot form does with the file named on the command line: the
// choice whether to convert at all, the call of the conversion entry, and the
// exit status the outcome gives.
#pragma once

#include <string>

#include "app/engine/convert_main.h"
#include "app/startup/startup_request.h"

namespace qm::services {
struct ProgramContext;
}

namespace qm::startup {

// `interruptSignal` is the signal that ended an interrupted conversion.
int exitStatusOf(engine::ConvertOutcome outcome, int interruptSignal);

// Converts request.startfile, interactively unless the service started the
// program, when a target name was given or the target folder option holds a
// "$" or exists; otherwise reports the translated "Pathnotexist", a blank and
// the folder and converts nothing. Returns the exit status; an error that
// escapes the conversion entry is reported and counts as a failure.
int convertStartFile(services::ProgramContext& context, const StartupRequest& request, const engine::ConvertMain& convert);

}  // namespace qm::startup
