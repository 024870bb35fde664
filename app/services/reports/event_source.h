// The program as a source of system-log entries, written where the event
// logs once kept it: the key of the program's name under the event-log
// sources, with the entry types it writes and its message file.
#pragma once

namespace qm::services {

struct ProgramContext;

// Creates the key and sets its two values; a failure passes to the caller.
void registerEventSource(ProgramContext& context);

}  // namespace qm::services
