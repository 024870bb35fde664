/*
 * Turns stored stamps and interval settings into seconds plus eighths, and gives every kept record
 * a time counted back from the trigger. headerTiming ties these together: it converts the trigger
 * stamp, derives the interval, and builds a VelClock. All record arithmetic is done in eighths,
 * and seconds are split off only at the end.
 */
#include "readers/vel/vel_clock.h"

#include "readers/common/recorder_time.h"

namespace qm::readers::vel {
namespace {

constexpr std::int64_t kEighthsPerSecond = 8;
constexpr std::int64_t kMillisecondsPerEighth = 125;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  // This rounds toward negative infinity: floorDiv(-3, 8) is -1 where -3 / 8 is 0. That keeps the
  // eighths part in 0..7 for times before 1970.
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

std::int64_t intervalEighths(std::uint8_t unit, std::int16_t value) {
  // Division truncates, so 500 ms gives 4 and 100 ms gives 0. Any other unit counts the value as
  // seconds, so 2 gives 16.
  return unit == kIntervalInMilliseconds ? value / kMillisecondsPerEighth
                                         : static_cast<std::int64_t>(value) * kEighthsPerSecond;
}

VelTime stampTime(std::array<std::uint8_t, kStampSize> stamp, const ReaderProfile& profile) {
  std::uint8_t bytes[kStampSize];
  for (std::size_t i = 0; i < kStampSize; ++i) bytes[i] = stamp[i];
  const std::int32_t seconds = recorderTimeToTime(bytes, profile);
  // The fraction byte is passed through unchanged, so an invalid stamp keeps its 255.
  return {seconds, bytes[kCalFraction]};
}

VelClock::VelClock(VelTime trigger, std::uint32_t triggerPosition, std::int64_t interval)
    : known_(trigger.seconds != kNoTime),
      firstEighths_(static_cast<std::int64_t>(trigger.seconds) * kEighthsPerSecond + trigger.eighths -
                    static_cast<std::int64_t>(triggerPosition) * interval),
      interval_(interval) {}

VelTime VelClock::record(std::int64_t index) const {
  if (!known_) return kNoVelTime;
  const std::int64_t eighths = firstEighths_ + index * interval_;
  const std::int64_t seconds = floorDiv(eighths, kEighthsPerSecond);
  // A result outside the recorders' range gives no time rather than a truncated 32-bit value.
  if (!fitsRecorderTime(seconds)) return kNoVelTime;
  return {static_cast<std::int32_t>(seconds), static_cast<std::int32_t>(eighths - seconds * kEighthsPerSecond)};
}

HeaderTiming headerTiming(const VelHeader& h, const ReaderProfile& profile) {
  const VelTime trigger = stampTime(h.triggerTime, profile);
  const std::int64_t interval = intervalEighths(h.intervalUnit, h.intervalValue);
  return {trigger, interval, VelClock(trigger, h.triggerPosition, interval)};
}

}  // namespace qm::readers::vel
