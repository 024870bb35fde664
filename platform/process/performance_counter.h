// A monotonic counter for measuring run times.
#pragma once

#include <cstdint>

namespace qm::platform {

class PerformanceCounter {
 public:
  virtual ~PerformanceCounter() = default;
  virtual std::uint64_t frequency() const = 0;  // counts per second
  virtual std::uint64_t count() const = 0;
};

// The steady clock in nanoseconds.
class SteadyCounter : public PerformanceCounter {
 public:
  std::uint64_t frequency() const override;
  std::uint64_t count() const override;
};

// Hands out the counts a test sets.
class FakeCounter : public PerformanceCounter {
 public:
  explicit FakeCounter(std::uint64_t frequency) : frequency_(frequency) {}
  std::uint64_t frequency() const override { return frequency_; }
  std::uint64_t count() const override { return now; }
  std::uint64_t now = 0;

 private:
  std::uint64_t frequency_;
};

}  // namespace qm::platform
