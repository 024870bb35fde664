// Times the Sorrel readers hand out: seconds since 1970 and milliseconds
// 0 to 999, from a stored 8-byte time or computed back from the last sample.
#pragma once

#include <cstdint>

namespace qm::readers::sorrel {

struct TimePair {
  std::int32_t seconds = 0;
  std::int32_t ms = 0;
};

// Milliseconds since 1970 split with floor division, so ms stays 0 to 999.
TimePair splitMs(std::int64_t totalMs);

// A stored time already in host order: seconds form when timeForm is non-zero, else calendar form.
TimePair storedTime(const std::uint8_t* stamp, std::uint16_t timeForm);

// Interval in ms of a (unit, value) pair: unit 1 counts seconds.
std::int32_t intervalMs(std::int16_t unit, std::int16_t value);

// The time `distance` samples before `last`.
TimePair timeBefore(TimePair last, std::int32_t intervalMs, std::int64_t distance);

}  // namespace qm::readers::sorrel
