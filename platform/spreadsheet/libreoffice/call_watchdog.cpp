/*
 * One background thread sleeps until the armed deadline; bound sets it, the Guard's destructor
 * clears it through disarm, and the destructor sets stopping_ and wakes the thread before joining
 * it.
 */
#include "platform/spreadsheet/libreoffice/call_watchdog.h"

namespace qm::platform::libreoffice {

CallWatchdog::CallWatchdog(std::function<void()> onExpiry)
    : onExpiry_(std::move(onExpiry)), thread_([this] { watch(); }) {}

CallWatchdog::~CallWatchdog() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_one();
  thread_.join();
}

CallWatchdog::Guard CallWatchdog::bound(std::chrono::milliseconds limit) {
  {
    std::lock_guard lock(mutex_);
    deadline_ = std::chrono::steady_clock::now() + limit;
  }
  changed_.notify_one();
  return Guard(*this);
}

void CallWatchdog::disarm() {
  {
    std::lock_guard lock(mutex_);
    deadline_.reset();
  }
  changed_.notify_one();
}

bool CallWatchdog::expired() const {
  std::lock_guard lock(mutex_);
  return expired_;
}

void CallWatchdog::watch() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (!deadline_) {
      changed_.wait(lock);
      continue;
    }
    const auto deadline = *deadline_;
    // Expiry needs both a timeout and the deadline still being the one waited for, so a disarm or
    // new bound in between is not taken for expiry; the lock is dropped around onExpiry_ so bound,
    // disarm and expired can proceed meanwhile.
    if (changed_.wait_until(lock, deadline) == std::cv_status::timeout && deadline_ == deadline) {
      deadline_.reset();
      expired_ = true;
      lock.unlock();
      onExpiry_();
      lock.lock();
    }
  }
}

}  // namespace qm::platform::libreoffice
