// The stopwatch that times one conversion in milliseconds.
#pragma once

#include <cstdint>

#include "platform/process/performance_counter.h"

namespace qm::services {

class xTimer {
 public:
  explicit xTimer(const platform::PerformanceCounter& counter) : counter_(counter), frequency_(counter.frequency()) {}

  // Measures two reads of the counter back to back, the cost that RunTime takes off.
  void Calibrieren();
  void Halt() { stop_ = counter_.count(); }
  void Start() { start_ = counter_.count(); }
  // Milliseconds from the last Start to the last Halt, less the calibration.
  double RunTime() const { return milliseconds(start_, stop_) - calibration_; }

 private:
  double milliseconds(std::uint64_t from, std::uint64_t to) const;

  const platform::PerformanceCounter& counter_;
  std::uint64_t frequency_;
  std::uint64_t start_ = 0;
  std::uint64_t stop_ = 0;
  double calibration_ = 0;
};

}  // namespace qm::services
