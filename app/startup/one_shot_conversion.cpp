/*
 * Maps the conversion entry's outcome to a process exit status and decides whether a one-shot
 * start calls that entry at all. convertStartFile tries three routes in order, marking steps 10,
 * 20 and 30 on a Trap. The first is an explicit target name. The second is a target folder
 * template holding "$" or an existing target folder. Otherwise it writes an error-log line about
 * the missing folder. Anything thrown while setting up is reported through the trap and gives the
 * failure status.
 */
#include "app/startup/one_shot_conversion.h"

#include "app/services/reports/error_report.h"
#include "app/services/languages/language_file.h"
#include "app/services/files/path_tests.h"
#include "app/services/program/program_context.h"
#include "app/startup/exit_status.h"

namespace qm::startup {

// The switch has no default: Failed, and any value outside the listed cases, falls through to
// kExitConversionFailed; Interrupted adds the signal number to kExitBySignal, so each signal gives
// its own status.
int exitStatusOf(engine::ConvertOutcome outcome, int interruptSignal) {
  switch (outcome) {
    case engine::ConvertOutcome::Converted:
      return kExitConverted;
    case engine::ConvertOutcome::SkippedAsListed:
      return kExitAlreadyConverted;
    case engine::ConvertOutcome::PathMissing:
      return kExitTargetMissing;
    case engine::ConvertOutcome::SourceMissing:
      return kExitStartFileMissing;
    case engine::ConvertOutcome::Interrupted:
      return kExitBySignal + interruptSignal;
    case engine::ConvertOutcome::Failed:
      break;
  }
  return kExitConversionFailed;
}

int convertStartFile(services::ProgramContext& context, const StartupRequest& request, const engine::ConvertMain& convert) {
  services::Trap trap(context, "Form_Load of frm_systrayOnce");
  try {
    // Only a start by the service converts non-interactively.
    const bool interactive = !context.startup.STARTSFROMSERVICE;
    const auto& options = context.options;
    trap.step(10);
    // A target name from the command line wins outright: the folder checks below are skipped and
    // the name reaches the entry unchanged.
    if (!request.cmdtargetname.empty()) {
      const auto outcome = convert(request.startfile, request.cmdsubfolder, request.cmdtargetname, interactive);
      return exitStatusOf(outcome, context.runtime.interruptsignal);
    }
    // A template folder is built per file from the name tokens.
    trap.step(20);
    // Either condition is enough; the entry then gets an empty target name.
    if (options.targetpathtemplate.find('$') != std::string::npos ||
        services::fkt_pathfileexists(options.targetpath)) {
      const auto outcome = convert(request.startfile, request.cmdsubfolder, "", interactive);
      return exitStatusOf(outcome, context.runtime.interruptsignal);
    }
    trap.step(30);
    // The line is the translated "Pathnotexist", one blank and the folder; nothing is converted
    // and the status equals that of a PathMissing outcome.
    services::sub_errorlog(context, services::fkt_translatemsg(context, "Pathnotexist") + " " + options.targetpath,
                           "");
    return kExitTargetMissing;
  } catch (...) {
    // The conversion entry traps its own errors; this catches what setting it up raised.
    trap.report();
    return kExitConversionFailed;
  }
}

}  // namespace qm::startup
