/*
 * Turns stored 8-byte times and sample positions into TimePair values of seconds since 1970 plus
 * milliseconds. storedTime() converts a stamp to seconds and ms, and timeBefore() steps back from
 * the last sample. Both pass their result through splitMs(), which keeps ms within 0 to 999.
 */
#include "readers/sorrel/sorrel_time.h"

#include <cstring>

#include "readers/common/recorder_time.h"

namespace qm::readers::sorrel {

TimePair splitMs(std::int64_t totalMs) {
  std::int64_t seconds = totalMs / 1000;
  std::int64_t ms = totalMs % 1000;
  // This is floor division: -1500 first gives -1 s and -500 ms, then -2 s and 500 ms.
  if (ms < 0) {
    ms += 1000;
    --seconds;
  }
  return {static_cast<std::int32_t>(seconds), static_cast<std::int32_t>(ms)};
}

TimePair storedTime(const std::uint8_t* stamp, std::uint16_t timeForm) {
  std::uint8_t pair[8];
  std::memcpy(pair, stamp, sizeof pair);
  if (timeForm != 0) {
    secondsFormToSecondsMs(pair);
  } else {
    calendarToSecondsMs(pair);
  }
  std::int32_t seconds, ms;
  std::memcpy(&seconds, pair, 4);
  std::memcpy(&ms, pair + 4, 4);
  return splitMs(std::int64_t{seconds} * 1000 + ms);
}

std::int32_t intervalMs(std::int16_t unit, std::int16_t value) { return unit == 1 ? value * 1000 : value; }

TimePair timeBefore(TimePair last, std::int32_t intervalMs, std::int64_t distance) {
  return splitMs(std::int64_t{last.seconds} * 1000 + last.ms - std::int64_t{intervalMs} * distance);
}

}  // namespace qm::readers::sorrel
