#include "readers/qn/qn_time.h"

#include <limits>
#include <optional>

namespace qm::readers::qn {
namespace {

constexpr std::int64_t kMsPerSecond = 1000;
constexpr std::int64_t kMsPerMinute = 60 * kMsPerSecond;
constexpr std::int64_t kMsPerHour = 60 * kMsPerMinute;

std::int64_t toMs(QNTime t) { return std::int64_t{t.seconds} * kMsPerSecond + t.milliseconds; }

QNTime fromMs(std::int64_t ms) {
  return {static_cast<std::int32_t>(ms / kMsPerSecond), static_cast<std::int32_t>(ms % kMsPerSecond)};
}

// Division rounding toward earlier times, so that the grid lies the same way
// before 1970 as after it.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b < 0 ? 1 : 0); }
std::int64_t floorMod(std::int64_t a, std::int64_t b) { return a - floorDiv(a, b) * b; }

// Start up, end down to the multiples of `a` within each `period`.
void roundWithin(std::int64_t period, std::int64_t a, std::int64_t& start, std::int64_t& end) {
  const std::int64_t r = floorMod(floorMod(start, period), a);
  if (r != 0) start += a - r;
  const std::int64_t u = floorMod(end, period);
  if (u % a != 0) end = floorDiv(end, period) * period + (u / a) * a;
}

// A time in milliseconds as a QNTime whose seconds hold it, with the
// milliseconds 0 to 999; nullopt outside the 32-bit seconds.
std::optional<QNTime> fromMsInRange(std::int64_t ms) {
  const std::int64_t seconds = floorDiv(ms, kMsPerSecond);
  if (seconds < std::numeric_limits<std::int32_t>::min() || seconds > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return QNTime{static_cast<std::int32_t>(seconds), static_cast<std::int32_t>(floorMod(ms, kMsPerSecond))};
}

}  // namespace

QNTime MakeEndTime(QNTime t0, std::int64_t p0, QNTime t1, std::int64_t p1, std::int64_t p) {
  const std::int64_t a = toMs(t0);
  if (p0 == p1) return fromMs(a);
  using Wide = __int128;
  const Wide span = Wide{toMs(t1)} - a;
  const Wide r = a + span * (Wide{p} - p0) / (Wide{p1} - p0);
  return fromMs(static_cast<std::int64_t>(r));
}

void RoundStartEndTime(std::uint32_t interval, QNTime& start, QNTime& end) {
  const std::int64_t a = interval;
  if (a == 0 || a > kMsPerHour) return;
  std::int64_t s = toMs(start);
  std::int64_t e = toMs(end);
  // Up to a second the grid restarts each second, so both ends round on
  // their millisecond field alone.
  roundWithin(a <= kMsPerSecond ? kMsPerSecond : a <= kMsPerMinute ? kMsPerMinute : kMsPerHour, a, s, e);
  // A start in the last second of the range would wrap to 1901: such a
  // rounding leaves both times as they were.
  const std::optional<QNTime> roundedStart = fromMsInRange(s);
  const std::optional<QNTime> roundedEnd = fromMsInRange(e);
  if (!roundedStart || !roundedEnd) return;
  start = *roundedStart;
  end = *roundedEnd;
}

}  // namespace qm::readers::qn
