#include "service/mod_shell_and_wait.h"

#include <signal.h>

#include <algorithm>
#include <filesystem>

#include "app/services/helpers/clock_text.h"
#include "app/services/reports/error_report.h"
#include "platform/files/append_file.h"

namespace qm::service {
namespace {

using namespace std::chrono_literals;

constexpr char kLineEnd[] = "\r\n";
constexpr std::chrono::milliseconds kDefaultSlice = 1000ms;
constexpr std::int64_t kDefaultLogLimit = 20480;
// What the main program gets to end cleanly (its temporary outputs removed)
// before its group is killed.
constexpr auto kTerminateGrace = 2s;
constexpr std::int32_t kWarning = 3;
constexpr char kTerminatedEntry[] = "Quillmark was terminated by converting last file.";

std::string generalDate(const ServiceRecord& record, services::Clock::time_point when) {
  return services::logStamp(*record.context.platformServices.regionalProfile, services::localCalendar(when));
}

std::string twoDigits(long long value) { return (value < 10 ? "0" : "") + std::to_string(value); }

// "hh.mm.ss"; hours beyond whole days only.
std::string durationText(services::Clock::duration duration) {
  const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
  const long long positive = seconds < 0 ? 0 : seconds;
  return twoDigits(positive / 3600 % 24) + "." + twoDigits(positive / 60 % 60) + "." + twoDigits(positive % 60);
}

void appendLog(ServiceRecord& record, const std::string& line) {
  if (!record.shell.logOn) return;
  TrimRunLog(record);
  // Errors of the run log are passed over.
  platform::appendWhole(record.shell.logFile, line);
}

std::int64_t ticks(SteadyClock::time_point at) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
}

}  // namespace

bool ShellAndWait(ServiceRecord& record) {
  auto& info = record.shell;
  info.startTime = record.context.now();
  info.forced = false;
  info.killTime = {};
  const auto slice = info.waitSlice <= 0ms ? kDefaultSlice : info.waitSlice;
  int error = 0;
  info.process = platform::GroupChild::start(info.command, error);
  bool result = false;
  if (info.process) {
    auto sliceEnd = SteadyClock::now() + slice;
    // When a stop must wait for this run at the latest: its forced end.
    if (record.killTimer.running) record.runDeadline = ticks(std::max(sliceEnd, record.killTimer.next) + kTerminateGrace);
    while (!info.process->waitEnd(sliceEnd)) {
      // The kill timer's tick is served between two slices, once it is due.
      if (record.killTimer.running && !record.killTimer.busy && SteadyClock::now() >= record.killTimer.next) {
        record.killTimer.busy = true;
        KillTimerAction(record);
        record.killTimer.busy = false;
      }
      sliceEnd = SteadyClock::now() + slice;
    }
    info.process->reap();
    info.process.reset();
    result = true;
  }
  record.runDeadline = 0;
  info.endTime = record.context.now();
  appendLog(record, generalDate(record, info.startTime) + ", " + generalDate(record, info.endTime) + ", " +
                        durationText(info.endTime - info.startTime) + " " + services::oneLine(info.commandLine) + kLineEnd);
  return result;
}

bool ForcedTerminate(ServiceRecord& record) {
  auto& info = record.shell;
  const std::size_t width = generalDate(record, record.context.now()).size() + 2;
  auto& process = info.process;
  // A program that ended by itself is not ended by force, and its pid, still
  // unreaped, is never one of another process.
  if (!process || process->waitEnd(SteadyClock::now())) return false;
  process->signalGroup(SIGTERM);
  process->waitEnd(SteadyClock::now() + kTerminateGrace);
  // Whatever of the group is left, the program itself included.
  process->signalGroup(SIGKILL);
  info.forced = true;
  info.killTime = record.context.now();
  appendLog(record, std::string(width, ' ') + generalDate(record, info.killTime) + ", Forced Termination" + kLineEnd);
  return true;
}

bool TrimRunLog(ServiceRecord& record) {
  const auto& info = record.shell;
  if (!info.logOn) return false;
  const std::int64_t limit = info.logSizeLimit == 0 ? kDefaultLogLimit : info.logSizeLimit;
  std::error_code error;
  const auto size = std::filesystem::file_size(info.logFile, error);
  if (error || size <= static_cast<std::uintmax_t>(limit)) return false;
  // Kept as the older log, not deleted: it holds the error lines of both programs.
  std::filesystem::rename(info.logFile, info.logFile + ".1", error);
  return !error;
}

void KillTimerAction(ServiceRecord& record) {
  if (ForcedTerminate(record)) record.context.eventLogger.WriteLog(kTerminatedEntry, kWarning);
  APITimer2Kill(record);
}

void APITimer2Init(ServiceRecord& record, std::chrono::milliseconds period) {
  record.killTimer.running = true;
  record.killTimer.period = period;
  record.killTimer.next = SteadyClock::now() + period;
}

void APITimer2Kill(ServiceRecord& record) { record.killTimer.running = false; }

}  // namespace qm::service
