// One run of the main program: start it, wait for it, end it by force when
// the kill timer fires, and keep the run log in the shared error.log.
#pragma once

#include "service/service_record.h"

namespace qm::service {

// Starts the record's command (in a process group of its own, nothing of the
// service handed on), waits for it in slices of the wait slice, serving the
// kill timer between them, and writes the run line:
//   "<start>, <end>, <hh.mm.ss> <command line>" CR LF.
// True when a started program was waited for and reaped.
bool ShellAndWait(ServiceRecord& record);

// Ends the running program and its whole group (SIGTERM, then SIGKILL after
// a grace); only when it had not ended yet: forced, the kill time and the
// forced line, its kill time under the end-time column of the run line that
// follows. True when it was ended so.
bool ForcedTerminate(ServiceRecord& record);

// Renames the log to "<log>.1" (replacing an older one) when it is larger
// than the limit; true when it did.
bool TrimRunLog(ServiceRecord& record);

// The kill timer's action: the forced end, its warning entry, the timer stopped.
void KillTimerAction(ServiceRecord& record);

// The kill timer.
void APITimer2Init(ServiceRecord& record, std::chrono::milliseconds period);
void APITimer2Kill(ServiceRecord& record);

}  // namespace qm::service
