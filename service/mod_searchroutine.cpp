/*
 * Drives the service's scanning. sub_formLoad runs a first scan at start. The scheduler fields in
 * ServiceRecord (running, period, next) are read by the main thread's wait loop, which calls
 * APITimer1Proc on each tick. A tick may reload the options, asks record.ticks whether the
 * schedule is due, and scans when it is. fkt_ScanForFile pauses the scheduler, lists the files
 * into record.foundfiles and runs the main program once per file through ShellAndWait under the
 * kill timer; it then calls sub_InitLoad to restart the scheduler.
 */
#include "service/mod_searchroutine.h"

#include <algorithm>
#include <limits>

#include "app/services/files/path_tests.h"
#include "app/startup/automatic/folder_scan.h"
#include "service/mod_fkt.h"
#include "service/mod_shell_and_wait.h"

namespace qm::service {
namespace {

using namespace std::chrono_literals;

constexpr std::int32_t kInformation = 2;
constexpr std::int32_t kWarning = 3;
constexpr char kLineEnd[] = "\r\n";
constexpr char kMainProgram[] = "Quillmark";
constexpr std::int32_t kOverflowError = 6;

void information(ServiceRecord& record, const std::string& text) { record.context.eventLogger.WriteLog(text, kInformation); }

bool isBlank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

}  // namespace

std::chrono::milliseconds killPeriod(std::int32_t timeOutCountSec) {
  // The product is computed in 64 bits so large second counts cannot wrap, then clamped. For
  // example, 120 gives 120000 ms, -5 gives 0 ms, and 3000000 gives 2147483647 ms.
  const std::int64_t milliseconds = static_cast<std::int64_t>(timeOutCountSec) * 1000;
  return std::chrono::milliseconds(std::clamp<std::int64_t>(milliseconds, 0, std::numeric_limits<std::int32_t>::max()));
}

void APITimer1Init(ServiceRecord& record, std::chrono::milliseconds period) {
  record.scheduler.running = true;
  record.scheduler.period = period;
  // The first tick comes one full period after the start, not at once.
  record.scheduler.next = SteadyClock::now() + period;
}

// Only the running flag is cleared; period and next stay until the next APITimer1Init overwrites
// them.
void APITimer1Kill(ServiceRecord& record) { record.scheduler.running = false; }

void APITimer1Proc(ServiceRecord& record) {
  // busy skips a tick that arrives while an earlier one is still inside sub_timeraction.
  // sub_timeraction traps its own errors, so busy is cleared again afterwards.
  if (record.scheduler.busy) return;
  record.scheduler.busy = true;
  sub_timeraction(record);
  record.scheduler.busy = false;
}

void sub_formLoad(ServiceRecord& record) {
  auto trap = mod_fkt::serviceTrap(record.context, "sub_formLoad of Modul mod_searchroutine");
  try {
    trap.step(10);
    information(record, "QuillmarkService: load sub_formLoad...");
    trap.step(20);
    mod_fkt::sub_pause(300);
    // Seeding ticks with the start time makes the schedule count from here.
    record.ticks.emplace(record.context.now());
    trap.step(30);
    information(record, "QuillmarkService scan folder");
    trap.step(40);
    fkt_ScanForFile(record);
    trap.step(50);
    // When the source folder is missing, fkt_ScanForFile returns before its own sub_InitLoad, so
    // this call is what starts the scheduler then. After a finished scan the timer already runs,
    // and this call only rebuilds the schedule.
    sub_InitLoad(record);
  } catch (...) {
    trap.report();
  }
}

void sub_InitLoad(ServiceRecord& record) {
  auto trap = mod_fkt::serviceTrap(record.context, "sub_InitLoad of Modul mod_searchroutine");
  try {
    trap.step(10);
    const auto& options = record.options;
    record.schedule = automatic::Schedule::fromOptions(options.sheduler, options.day, options.hour, options.minute);
    if (!record.schedule) {
      // record.schedule stays empty here, so later ticks return before scanning until a reload
      // gives a valid schedule.
      throw mod_fkt::ServiceError(kOverflowError, "Overflow: the schedule's hour, minute or day does not fit");
    }
    trap.step(20);
    const auto period = record.schedule->period();
    // A schedule without a period starts no timer, and a timer that is already running keeps its
    // old period.
    if (!record.scheduler.running && period) APITimer1Init(record, *period);
  } catch (...) {
    trap.report();
  }
}

void sub_timeraction(ServiceRecord& record) {
  auto trap = mod_fkt::serviceTrap(record.context, "sub_timeraction of Formular frm_systray");
  try {
    trap.step(10);
    const auto now = record.context.now();
    trap.step(20);
    // A reload changes the schedule at once; the timer's period only when
    // the scheduler starts again, after the next scan.
    if (mod_fkt::fkt_OptionChanged(record)) {
      const auto& options = record.options;
      record.schedule = automatic::Schedule::fromOptions(options.sheduler, options.day, options.hour, options.minute);
    }
    trap.step(30);
    // ticks is seeded on the first tick if sub_formLoad did not reach its own seeding step.
    if (!record.ticks) record.ticks.emplace(now);
    if (!record.schedule || !record.ticks->due(*record.schedule, now)) return;
    // Continuous schedules scan without writing the "scan folder" line.
    if (record.schedule->kind() != static_cast<int>(automatic::ScheduleKind::Continuous)) {
      information(record, "QuillmarkService scan folder");
    }
    trap.step(40);
    fkt_ScanForFile(record);
  } catch (...) {
    trap.report();
  }
}

bool fkt_ScanForFile(ServiceRecord& record) {
  auto trap = mod_fkt::serviceTrap(record.context, "fkt_ScanForFile of Modul mod_searchroutine");
  bool scanned = false;
  try {
    trap.step(10);
    const auto& options = record.options;
    if (isBlank(options.sourcepath) || !services::fkt_direxists(options.sourcepath)) {
      record.context.eventLogger.WriteLog("Path not exist: " + options.sourcepath, kWarning);
      // This return leaves before the sub_InitLoad at the end, so the scheduler is left as it was.
      return false;
    }
    trap.step(20);
    // The scheduler is stopped so that no tick falls due during the scan; sub_InitLoad restarts it
    // with a fresh next time.
    APITimer1Kill(record);
    trap.step(30);
    automatic::fkt_scansourcefolder(record.engine, options.filetyp, options.filetypuserdef, options.sourcepath,
                                    record.foundfiles);
    trap.step(40);
    // The loop walks a copy of record.foundfiles taken right after the listing.
    const auto found = record.foundfiles;
    for (const auto& path : found) {
      // A stop waits for the run in hand only; the other files wait for the next start.
      if (record.stop.isSet()) break;
      fkt_convertmain(record, path, automatic::fkt_readSubfolder(path, record.options.sourcepath));
    }
    // scanned is set only when the listing and the loop end without an exception, including a loop
    // cut short by a stop.
    scanned = true;
  } catch (...) {
    trap.report();
  }
  // The scheduler starts again after every scan, failed or not.
  sub_InitLoad(record);
  return scanned;
}

std::int16_t fkt_convertmain(ServiceRecord& record, const std::string& path, const std::string& subfolder) {
  auto trap = mod_fkt::serviceTrap(record.context, "fkt_convertmain of Modul mod_searchroutine");
  try {
    trap.step(20);
    // The tray's scan may have converted the file since this scan found it.
    auto& context = record.context;
    // stillToConvert reports its own errors through this callback, which logs the current error
    // under the procedure name it passes.
    if (!automatic::stillToConvert(path, record.options.donelistpath, record.options.binfilemodus,
                                   [&context](const std::string& procedure) {
                                     mod_fkt::sub_errorlog(context, procedure, services::currentError(0));
                                   })) {
      return 0;
    }
    trap.step(30);
    information(record, "Convert file:" + path + kLineEnd + "Subfolder:" + subfolder);
    trap.step(40);
    // One argument per item, the values exactly as found: blanks at either
    // end of a name belong to it.
    const std::string program = record.context.program.folder + "/" + kMainProgram;
    auto& info = record.shell;
    // command keeps the program and each argument separate. commandLine is a text form that quotes
    // only the program, with path and subfolder unquoted.
    info.command = {program, {"/STARTSFROMSERVICE", "/SOURCE:" + path, "/SUBFOLDER:" + subfolder}};
    info.commandLine = "\"" + program + "\" /STARTSFROMSERVICE /SOURCE:" + path + " /SUBFOLDER:" + subfolder;
    trap.step(50);
    const auto period = killPeriod(record.options.TimeOutCountSec);
    // An already running kill timer is not restarted and keeps its period.
    if (!record.killTimer.running) {
      information(record, "Start Killing timer [" + std::to_string(record.options.TimeOutCountSec) + "]");
      APITimer2Init(record, period);
    }
    trap.step(60);
    // The wait slice equals the kill period; for example, a 120 s time-out gives 120000 ms.
    info.waitSlice = period;
    info.logFile = record.context.program.folder + "/error.log";
    info.logOn = true;
    ShellAndWait(record);
    trap.step(70);
    APITimer2Kill(record);
  } catch (...) {
    // The kill timer is stopped on the error path too, so it does not outlive this run.
    APITimer2Kill(record);
    trap.report();
  }
  return 0;
}

}  // namespace qm::service
