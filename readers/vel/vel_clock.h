// Times of a Vel file: stored stamps, the record interval in eighths of a
// second and the time of every record of the ring, counted from the
// trigger record. All arithmetic runs in 64 bits; a time outside the
// recorders' 32-bit range is "no time".
#pragma once

#include <array>
#include <cstdint>

#include "readers/common/reader_profile.h"
#include "readers/vel/vel_header.h"
#include "readers/vel/vel_layout.h"

namespace qm::readers::vel {

// Seconds since 1970 and eighths of a second.
struct VelTime {
  std::int32_t seconds;
  std::int32_t eighths;
};
inline constexpr VelTime kNoVelTime{-1, 0};

inline constexpr std::uint8_t kIntervalInMilliseconds = 3;

// Eighths of a second between two records. A millisecond interval counts
// whole eighths only, so one under 125 ms is 0.
std::int64_t intervalEighths(std::uint8_t unit, std::int16_t value);

// A stored stamp handed out as it is: its seconds (-1 when it is marked
// invalid or cannot be converted) and its fraction byte, 255 when marked
// invalid.
VelTime stampTime(std::array<std::uint8_t, kStampSize> stamp, const ReaderProfile& profile);

class VelClock {
 public:
  VelClock() = default;
  // The trigger record, `triggerPosition` records after the first kept one,
  // has the time `trigger`; records lie `interval` eighths apart.
  VelClock(VelTime trigger, std::uint32_t triggerPosition, std::int64_t interval);

  // The time of the record with this index (0 = the oldest kept record);
  // no time when the trigger time is none or the result leaves the range.
  VelTime record(std::int64_t index) const;

 private:
  bool known_ = false;
  std::int64_t firstEighths_ = 0;
  std::int64_t interval_ = 0;
};

// The times a header gives: the trigger stamp, the interval and the clock
// of the records.
struct HeaderTiming {
  VelTime trigger;
  std::int64_t interval;
  VelClock clock;
};
HeaderTiming headerTiming(const VelHeader& header, const ReaderProfile& profile);

}  // namespace qm::readers::vel
