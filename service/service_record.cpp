/*
 * Sets and awaits the stop event under its mutex, and gives the search engine a reporter writing
 * level-3 event log entries and a clock reading the context's time.
 */
#include "service/service_record.h"

namespace qm::service {

void StopEvent::set() {
  {
    const std::lock_guard lock(mutex_);
    set_ = true;
  }
  changed_.notify_all();
}

bool StopEvent::waitUntil(SteadyClock::time_point deadline) {
  std::unique_lock lock(mutex_);
  return changed_.wait_until(lock, deadline, [this] { return set_.load(); });
}

ServiceRecord::ServiceRecord(services::ProgramContext& contextIn)
    : context(contextIn),
      engine([this](const std::string& text) { context.eventLogger.WriteLog(text, 3); }, [this] {
        return context.now();
      }) {}

}  // namespace qm::service
