#include "readers/qn/qn_time.h"

namespace qm::readers::qn {
namespace {

constexpr std::int64_t kMsPerSecond = 1000;
constexpr std::int64_t kMsPerMinute = 60 * kMsPerSecond;
constexpr std::int64_t kMsPerHour = 60 * kMsPerMinute;

std::int64_t toMs(QNTime t) { return std::int64_t{t.seconds} * kMsPerSecond + t.milliseconds; }

QNTime fromMs(std::int64_t ms) {
  return {static_cast<std::int32_t>(ms / kMsPerSecond), static_cast<std::int32_t>(ms % kMsPerSecond)};
}

// Start up, end down to the multiples of `a` within each `period`.
void roundWithin(std::int64_t period, std::int64_t a, std::int64_t& start, std::int64_t& end) {
  const std::int64_t r = (start % period) % a;
  if (r != 0) start += a - r;
  const std::int64_t u = end % period;
  if (u % a != 0) end = (end / period) * period + (u / a) * a;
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
  start = fromMs(s);
  end = fromMs(e);
}

}  // namespace qm::readers::qn
