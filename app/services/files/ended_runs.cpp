/*
 * Reports at most once per process that runs go unrecorded, then clears what this user's killed
 * runs left behind. takeAwayEndedRuns calls tellUnrecorded first and then hands
 * platform::takeAwayEndedRuns a rename callback built on Cls_APIFile, so a recording whose name is
 * taken gets that class's numbered name. The result's setAside and given lists each produce one
 * error.log line per entry.
 */
#include "app/services/files/ended_runs.h"

#include <utility>

#include "app/services/files/cls_apifile.h"
#include "app/services/reports/error_report.h"
#include "platform/held_files/leftovers.h"
#include "platform/held_files/run_record.h"

namespace qm::services {

void tellUnrecorded(ProgramContext& context, const std::string& procedure) {
  // std::exchange runs only when a reason exists, so the flag flips on the first real report and
  // every later call in the process stays silent.
  static bool told = false;
  if (const auto why = platform::whyUnrecorded(); why && !std::exchange(told, true)) {
    // Every run of an account without a records folder meets it: said again
    // only once other lines have pushed it out of error.log.
    sub_errorlogUnlessRecent(
        context, procedure,
        {kProgramError, kProgramErrorSource,
         "runs go unrecorded: " + *why +
             "; a killed run's leftovers will not be found, so no step waits in a folder of the run's own",
         0});
  }
}

void takeAwayEndedRuns(ProgramContext& context, const std::string& procedure) {
  tellUnrecorded(context, procedure);
  Cls_APIFile files(context);
  const auto ended = platform::takeAwayEndedRuns([&](int folder, const std::string& name, const auto& place) {
    std::string target = name;
    // RenameFile may rewrite target to a numbered name; the callback returns the name actually
    // used, or nothing when the rename failed.
    return files.RenameFile(folder, target, place) ? std::optional(target) : std::nullopt;
  });
  for (const auto& record : ended.setAside) {
    sub_errorlog(context, procedure, "",
                 {kProgramError, kProgramErrorSource,
                  "the notes of a stopped run cannot be read whole: kept as " + record.string() +
                      "; what they list stays as it is",
                  0});
  }
  for (const auto& recording : ended.given) {
    sub_errorlog(context, procedure, "",
                 {kProgramError, kProgramErrorSource,
                  "the recording " + recording.name.string() + ", left on its way by a run that was stopped, is now " +
                      recording.given.string() + ": another file had taken its name",
                  0});
  }
}

}  // namespace qm::services
