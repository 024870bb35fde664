#include "app/services/helpers/x_timer.h"

namespace qm::services {

void xTimer::Calibrieren() {
  start_ = counter_.count();
  stop_ = counter_.count();
  calibration_ = milliseconds(start_, stop_);
}

double xTimer::milliseconds(std::uint64_t from, std::uint64_t to) const {
  constexpr double kMillisecondsPerSecond = 1000;
  if (frequency_ == 0) return 0;
  // The difference of the whole counts, signed, so a Halt before Start shows as negative.
  const auto difference = static_cast<std::int64_t>(to - from);
  return static_cast<double>(difference) / static_cast<double>(frequency_) * kMillisecondsPerSecond;
}

}  // namespace qm::services
