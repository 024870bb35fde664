#include "app/startup/mod_main.h"

#include <cstdint>
#include <filesystem>

#include "app/services/ini_registry/custom_registry.h"
#include "app/services/reports/error_report.h"
#include "app/services/reports/event_log_gate.h"
#include "app/services/reports/event_source.h"
#include "app/services/languages/language_file.h"
#include "app/services/options/option_file.h"
#include "app/services/files/ended_runs.h"
#include "app/services/files/path_tests.h"
#include "app/services/program/program_context.h"
#include "app/services/program/program_name.h"
#include "app/startup/command_line.h"
#include "app/startup/exit_status.h"
#include "platform/process/named_mutex.h"

namespace qm::startup {
namespace {

constexpr std::int32_t kInformation = 2;

// The start goes on past a failing step, without a report.
template <typename Step>
void skipOnFailure(Step&& step) {
  try {
    step();
  } catch (...) {
  }
}

void readRegionalTexts(services::ProgramContext& context) {
  auto& startup = context.startup;
  const auto& regional = context.regionalSettings;
  skipOnFailure([&] { startup.ListSeparator = regional.ListSeparator(); });
  skipOnFailure([&] { startup.DecimalSymbol = regional.DecimalSymbol(); });
  skipOnFailure([&] { startup.ThousandSeparator = regional.ThousandSeparator(); });
  skipOnFailure([&] { startup.DateSeparator = regional.DateSeparator(); });
  skipOnFailure([&] { startup.TimeSeparator = regional.TimeSeparator(); });
}

void readCommandLine(services::ProgramContext& context, StartupRequest& request,
                     const std::vector<std::string>& arguments) {
  std::vector<std::string> items;
  request.hasarguments = fkt_splitcommandline(items, arguments) > 0;
  request.startfile.clear();
  request.cmdsubfolder.clear();
  request.cmdtargetname.clear();
  // The switches are false until an item sets them.
  context.startup.STARTSFROMSERVICE = context.startup.DEBUG = context.startup.FDA = false;
  request.CONFIGURATION = request.NOSPLASH = false;
  if (request.hasarguments) readCommandItems(items, context.startup, request);
}

// <exe name>DEBUG.ini in debug mode when it is there, else <exe name>.ini.
std::string optionFilePath(const services::ProgramContext& context) {
  const std::string base = context.program.folder + "/" + services::fkt_exename(context.program, false);
  if (context.startup.DEBUG && services::fkt_pathfileexists(base + "DEBUG.ini")) return base + "DEBUG.ini";
  return base + ".ini";
}

int openForStartFile(services::ProgramContext& context, const StartupRequest& request, StartupWindows& windows) {
  skipOnFailure([&] { services::registerEventSource(context); });
  skipOnFailure([&] { services::writeStartedViaCommands(context); });
  if (services::fkt_pathfileexists(request.startfile)) return windows.showOneShot();
  // A killed run of this user may have left the recording on its way: given
  // back its name, it is converted now.
  skipOnFailure([&] { services::takeAwayEndedRuns(context, "Main"); });
  if (services::fkt_pathfileexists(request.startfile)) return windows.showOneShot();
  // The service found the file just before it started this run: another run
  // (the tray's scan) has handled it meanwhile, which is no error.
  if (context.startup.STARTSFROMSERVICE) return kExitStartFileMissing;
  // Started from a desktop, the alert is all the user sees: the program stays until it is gone.
  return windows.reportAndWaitForAlerts(
      [&] {
        skipOnFailure([&] {
          services::sub_errorlog(context,
                                 services::fkt_translatemsg(context, "filenotexist") + " " + request.startfile, "");
        });
      },
      kExitStartFileMissing);
}

int openAutomaticStart(services::ProgramContext& context, StartupWindows& windows) {
  if (services::fkt_pathfileexists(context.options.sourcepath)) return windows.showScheduler();
  skipOnFailure([&] {
    const std::string text = services::fkt_translatemsg(context, "Pathnotexist") + " " + context.options.sourcepath;
    windows.showError(text);
    services::sub_errorlog(context, text, "");
  });
  return windows.showMainWindow();
}

}  // namespace

int Main(services::ProgramContext& context, StartupRequest& request, const std::vector<std::string>& arguments,
         StartupWindows& windows) {
  context.runtime.mainwindowshown = false;
  // Options, done-list and log all live in the program's own folder: without
  // it nothing can be converted, and the report goes to the system log.
  if (context.program.folder.empty()) {
    services::sub_errorlog(context, "Main", "",
                           {services::kProgramError, services::kProgramErrorSource,
                            "the program's own folder cannot be found: /proc/self/exe cannot be read (is /proc mounted?)",
                            0});
    return kExitConversionFailed;
  }
  readRegionalTexts(context);
  skipOnFailure([&] { readCommandLine(context, request, arguments); });
  skipOnFailure([&] { context.startup.optionfilepath = optionFilePath(context); });
  skipOnFailure([&] { services::sub_eventlog(context, "Quillmark start mainprocedure...", kInformation); });
  skipOnFailure([&] { services::fkt_loadoptionfile(context); });
  // Held for the whole run; nothing waits on it, a second instance runs as well.
  const auto mutex = platform::NamedMutex::create(context.program.folder, kMutexName);

  if (!request.startfile.empty()) return openForStartFile(context, request, windows);
  if (context.options.autostart == 1) return openAutomaticStart(context, windows);
  return windows.showMainWindow();
}

}  // namespace qm::startup
