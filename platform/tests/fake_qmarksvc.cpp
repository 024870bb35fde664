// Plays the service program for the service-control tests: started with
// "--service", it takes the instance lock of its own folder (a second copy
// ends at once with 0), writes the states 2 and then 4, waits for SIGTERM or
// SIGINT (at most 60 s), writes 3 and 1 and ends. Without "--service" it ends
// with 1.
#include <signal.h>

#include <cstring>
#include <ctime>

#include "platform/process/program_location.h"
#include "platform/service_control/service_instance.h"

int main(int argc, char** argv) {
  using qm::platform::ServiceInstance;
  if (argc != 2 || std::strcmp(argv[1], "--service") != 0) return 1;
  sigset_t stop;
  ::sigemptyset(&stop);
  ::sigaddset(&stop, SIGTERM);
  ::sigaddset(&stop, SIGINT);
  ::sigprocmask(SIG_BLOCK, &stop, nullptr);

  const auto instance = ServiceInstance::acquire(qm::platform::currentProgramLocation().folder);
  if (!instance) return 0;
  instance->setState(2);
  instance->setState(4);
  const timespec limit{60, 0};
  ::sigtimedwait(&stop, nullptr, &limit);
  instance->setState(3);
  instance->setState(1);
  return 0;
}
