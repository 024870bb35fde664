// The program Quillmark: its context on this machine's services, then Main.
#include <string>
#include <vector>

#include "app/services/program/program_context.h"
#include "app/startup/mod_main.h"
#include "app/startup/program_conversion.h"
#include "app/startup/qt_startup_windows.h"
#include "platform/process/program_location.h"

int main(int argc, char** argv) {
  using namespace qm;
  // The program path in argv[0] is left out, since Main expects only the arguments after it.
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  services::ProgramContext context(platform::currentProgramLocation(), services::systemPlatformServices());
  // Starts empty; Main fills it from the command line, and the same object goes to the windows.
  startup::StartupRequest request;
  startup::QtStartupWindows windows(argc, argv, context, request, startup::programConversion(context));
  // The exit status is the one from whatever Main opened.
  return startup::Main(context, request, arguments, windows);
}
