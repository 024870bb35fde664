#include "service/mod_main_service.h"

#include <atomic>
#include <iostream>
#include <mutex>
#include <thread>

#include "app/services/reports/event_source.h"
#include "platform/service_control/control_signals.h"
#include "platform/service_control/service_control.h"
#include "platform/service_control/service_instance.h"
#include "platform/service_control/service_notify.h"
#include "service/mod_fkt.h"
#include "service/mod_searchroutine.h"
#include "service/service_record.h"

namespace qm::service {
namespace {

using namespace std::chrono_literals;
namespace state = platform::service_state;

constexpr std::int32_t kInformation = 2;
constexpr auto kLongestWait = 1s;  // the main thread looks at the stop at least this often
constexpr auto kStopMargin = 10s;  // added to what a stop must wait for a run in hand

// The state reported to whoever controls the service; written by the main
// thread (2, 4, 1) and the control thread (3 and reports again).
class StateReport {
 public:
  explicit StateReport(const platform::ServiceInstance& instance) : instance_(instance) {}

  // A state of 0 reports the current one again.
  void SetServiceState(int newState) {
    const std::lock_guard lock(mutex_);
    if (newState != 0) current_ = newState;
    instance_.setState(current_);
    if (current_ == state::kRunning) platform::notifyServiceManager("READY=1");
    if (current_ == state::kStopPending) platform::notifyServiceManager("STOPPING=1");
  }

 private:
  const platform::ServiceInstance& instance_;
  std::mutex mutex_;
  int current_ = 0;
};

// Stands for the control handler: SIGTERM and SIGINT stop, SIGHUP reports
// the state again; the wake signal ends the thread once the service has ended.
void controlThread(StateReport& report, ServiceRecord& record, const std::atomic<bool>& ended) {
  for (;;) {
    const int signal = platform::waitControlSignal();
    if (ended) return;
    if (signal == SIGHUP) {
      report.SetServiceState(0);
    } else if (signal == SIGTERM || signal == SIGINT) {
      report.SetServiceState(state::kStopPending);
      // A run in hand finishes, or meets its time-out: the manager waits for it.
      if (const auto deadline = record.runDeadline.load(); deadline != 0 && record.extendStop) {
        const auto left = SteadyClock::time_point(std::chrono::nanoseconds(deadline)) - SteadyClock::now();
        record.extendStop(std::chrono::duration_cast<std::chrono::microseconds>(
            std::max<SteadyClock::duration>(left, SteadyClock::duration::zero()) + kStopMargin));
      }
      record.stop.set();
    }
  }
}

// Waits for the stop in slices of at most a second up to the scheduler's
// next tick, and handles the ticks.
void waitForStop(ServiceRecord& record) {
  for (;;) {
    auto until = SteadyClock::now() + kLongestWait;
    if (record.scheduler.running) until = std::min(until, record.scheduler.next);
    if (record.stop.waitUntil(until)) return;
    if (record.scheduler.running && SteadyClock::now() >= record.scheduler.next) {
      record.scheduler.next = std::max(record.scheduler.next + record.scheduler.period, SteadyClock::now());
      APITimer1Proc(record);
    }
  }
}

void writeEventSource(services::ProgramContext& context) {
  try {
    services::registerEventSource(context);
  } catch (...) {
    // Not reported: the entries go out under the program's name regardless.
  }
}

}  // namespace

int Main(services::ProgramContext& context, const std::vector<std::string>& arguments) {
  // A second copy ends at once, touching nothing.
  const auto instance = platform::ServiceInstance::acquire(context.program.folder);
  if (!instance) return 0;
  if (arguments != std::vector<std::string>{kServiceSwitch}) {
    std::cerr << kNotAsServiceMessage << '\n';
    context.eventLogger.WriteLog(kNotAsServiceMessage, kInformation);
    writeEventSource(context);
    return 1;
  }
  ServiceRecord record(context);
  record.options.optionfilepath = context.program.folder + "/Quillmark.ini";
  record.extendStop = [](std::chrono::microseconds extra) {
    platform::notifyServiceManager("EXTEND_TIMEOUT_USEC=" + std::to_string(extra.count()));
  };
  writeEventSource(context);

  StateReport report(*instance);
  report.SetServiceState(state::kStartPending);
  std::atomic<bool> ended{false};
  std::thread control(controlThread, std::ref(report), std::ref(record), std::cref(ended));

  report.SetServiceState(state::kRunning);
  context.eventLogger.WriteLog("QuillmarkService started via operating system", kInformation);
  mod_fkt::fkt_loadoptionfile(record);
  sub_formLoad(record);
  waitForStop(record);
  APITimer1Kill(record);
  // From here a late signal changes the reported state no more.
  ended = true;
  report.SetServiceState(state::kStopped);
  context.eventLogger.WriteLog("QuillmarkService stopped via operating system", kInformation);
  platform::wakeWaiter(control.native_handle());
  control.join();
  return 0;
}

}  // namespace qm::service
