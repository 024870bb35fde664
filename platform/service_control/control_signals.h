// The signals a service is controlled by (SIGTERM, SIGINT: stop; SIGHUP:
// report again), taken by one thread of its own with sigwait instead of a
// handler, so that nothing runs at an arbitrary point of the work.
#pragma once

#include <pthread.h>
#include <signal.h>

namespace qm::platform {

// Blocks the control signals and the wake signal in the calling thread. Call
// first in main, before any thread or child exists: they inherit the mask
// (a child started through child_process gets an empty one).
void blockControlSignals();

// Waits for a control signal and returns it; kWakeSignal when wakeWaiter was
// called. The signals must be blocked.
int waitControlSignal();

// Ends a waitControlSignal of that thread.
void wakeWaiter(pthread_t thread);

inline constexpr int kWakeSignal = SIGUSR1;

}  // namespace qm::platform
