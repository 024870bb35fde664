// What one run of the service keeps: its options, its two timers, the scan
// and the run in hand. Only the main thread touches it, except for the stop
// event, the reported state and the run's deadline, which the control thread
// reads or sets.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/services/program/program_context.h"
#include "app/startup/automatic/schedule.h"
#include "app/startup/automatic/search_engine.h"
#include "platform/process/child_process.h"
#include "service/service_options.h"

namespace qm::service {

using SteadyClock = std::chrono::steady_clock;

// Set once by a stop request; the main thread waits on it in slices.
class StopEvent {
 public:
  void set();
  bool isSet() const { return set_; }
  // Waits until set or the deadline; true when set.
  bool waitUntil(SteadyClock::time_point deadline);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<bool> set_{false};
};

// A windowless timer of the main thread: due every period from its start.
struct ServiceTimer {
  bool running = false;
  std::chrono::milliseconds period{0};
  SteadyClock::time_point next{};
  bool busy = false;  // its action is being handled
};

// The run of the main program in hand, reused for every run.
struct ShellAndWaitInfo {
  std::string commandLine;          // the text form the run log shows
  platform::ChildCommand command;   // what is started: the program and its argument list
  std::chrono::milliseconds waitSlice{0};  // longest single wait; 0 or less means 1000 ms
  bool logOn = false;
  std::string logFile;
  std::int64_t logSizeLimit = 0;  // bytes; 0 means 20480
  services::Clock::time_point startTime{};
  services::Clock::time_point endTime{};
  bool forced = false;
  services::Clock::time_point killTime{};  // zero unless forced
  std::unique_ptr<platform::GroupChild> process;
};

struct ServiceRecord {
  explicit ServiceRecord(services::ProgramContext& contextIn);

  services::ProgramContext& context;
  ServiceOptions options;

  std::optional<automatic::Schedule> schedule;  // of the options loaded last
  std::optional<automatic::ScheduleTicks> ticks;
  ServiceTimer scheduler;
  ServiceTimer killTimer;
  automatic::SearchEngine engine;
  std::vector<std::string> foundfiles;
  ShellAndWaitInfo shell;

  StopEvent stop;
  // Called, from the control thread, with how much longer a stop must wait
  // for the run in hand; the host sends it to systemd.
  std::function<void(std::chrono::microseconds)> extendStop;
  // The run's kill deadline (steady clock, ns since its epoch); 0 without a run.
  std::atomic<std::int64_t> runDeadline{0};
};

}  // namespace qm::service
