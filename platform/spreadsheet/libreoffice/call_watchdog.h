// Bounds the time of each call into the office: when a call runs past its
// limit the watchdog runs its expiry action (which kills the office, so the
// blocked call returns).
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace qm::platform::libreoffice {

class CallWatchdog {
 public:
  explicit CallWatchdog(std::function<void()> onExpiry);
  ~CallWatchdog();
  CallWatchdog(const CallWatchdog&) = delete;
  CallWatchdog& operator=(const CallWatchdog&) = delete;

  // Arms the watchdog for one call; disarmed when the guard goes.
  class Guard {
   public:
    ~Guard() { watchdog_.disarm(); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

   private:
    friend class CallWatchdog;
    explicit Guard(CallWatchdog& watchdog) : watchdog_(watchdog) {}
    CallWatchdog& watchdog_;
  };
  [[nodiscard]] Guard bound(std::chrono::milliseconds limit);

  // True once a call ran past its limit.
  bool expired() const;

 private:
  void disarm();
  void watch();

  std::function<void()> onExpiry_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  bool expired_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace qm::platform::libreoffice
