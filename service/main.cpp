// The program QmarkSvc: the control signals blocked before anything else,
// its context on this machine's services (its entries under its own name),
// then Main.
#include <string>
#include <vector>

#include "app/services/program/program_context.h"
#include "platform/service_control/control_signals.h"
#include "platform/process/program_location.h"
#include "service/mod_main_service.h"

int main(int argc, char** argv) {
  using namespace qm;
  platform::blockControlSignals();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  services::ProgramContext context(platform::currentProgramLocation(), services::systemPlatformServices());
  return service::Main(context, arguments);
}
