/*
 * Implements SteadyCounter on std::chrono::steady_clock, with counts in nanoseconds.
 */
#include <chrono>

#include "platform/process/performance_counter.h"

namespace qm::platform {

std::uint64_t SteadyCounter::frequency() const {
  // The nanosecond period is 1/1000000000, so this gives 1000000000 counts per second.
  return std::chrono::nanoseconds::period::den / std::chrono::nanoseconds::period::num;
}

std::uint64_t SteadyCounter::count() const {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

}  // namespace qm::platform
