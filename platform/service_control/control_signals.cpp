/*
 * Blocks the stop, report and wake signals as one set and waits on that same set with sigwait;
 * wakeWaiter ends a wait by sending the wake signal.
 */
#include "platform/service_control/control_signals.h"

#include <signal.h>

#include <initializer_list>

namespace qm::platform {
namespace {

sigset_t controlSet() {
  sigset_t set;
  ::sigemptyset(&set);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, kWakeSignal}) ::sigaddset(&set, signal);
  return set;
}

}  // namespace

void blockControlSignals() {
  const sigset_t set = controlSet();
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int waitControlSignal() {
  const sigset_t set = controlSet();
  int signal = 0;
  // sigwait returns nonzero when it fails, and it is then tried again.
  while (::sigwait(&set, &signal) != 0) {
  }
  return signal;
}

void wakeWaiter(pthread_t thread) { ::pthread_kill(thread, kWakeSignal); }

}  // namespace qm::platform
