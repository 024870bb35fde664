// The main program's control of the companion service, as the pages call it:
// thin calls of the context's service control, with its result numbers.
#pragma once

namespace qm::services {

struct ProgramContext;

// The service's state: 1 stopped, 2 start pending, 3 stop pending, 4 running;
// 0 when it is not installed or no state can be read.
int fkt_getservicestatus(ProgramContext& context);
// 0 when the service is installed, else the reason (1060: not installed).
int fkt_queryserviceconfig(ProgramContext& context);
// 0, or why not (1073: installed already, 5: no right).
int fkt_installservice(ProgramContext& context);
// Stops the service, its outcome ignored, and uninstalls it: 0 or why not.
int fkt_removeservice(ProgramContext& context);
// Asks for the start without waiting for it: 0 or why not (1056: running).
int fkt_startservice(ProgramContext& context);
// Asks for the stop without waiting for it: 0 or why not (1062: not running).
int fkt_stopservice(ProgramContext& context);

}  // namespace qm::services
