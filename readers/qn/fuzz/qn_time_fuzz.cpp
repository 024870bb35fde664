#include "readers/qn/fuzz/qn_time_fuzz.h"

#include <algorithm>
#include <limits>

#include "readers/qn/qn_time.h"
#include "testsupport/fuzz_check.h"

namespace qm::readers::qn::fuzz {
namespace {

constexpr std::int64_t kMsPerSecond = 1000;
constexpr std::uint32_t kLongestRounded = 3'600'000;  // longer intervals leave the times alone
constexpr std::int64_t kLatestMs =
    std::int64_t{std::numeric_limits<std::int32_t>::max()} * kMsPerSecond + kMsPerSecond - 1;
constexpr std::int64_t kEarliestMs = std::int64_t{std::numeric_limits<std::int32_t>::min()} * kMsPerSecond;

std::int64_t ms(QNTime t) { return std::int64_t{t.seconds} * kMsPerSecond + t.milliseconds; }

bool normalized(QNTime t) { return t.milliseconds >= 0 && t.milliseconds < kMsPerSecond; }

bool same(QNTime a, QNTime b) { return a.seconds == b.seconds && a.milliseconds == b.milliseconds; }

// Whether a time of `value` ms has seconds that a QN time holds.
bool fits(std::int64_t value) {
  const std::int64_t seconds = value / kMsPerSecond;
  return seconds >= std::numeric_limits<std::int32_t>::min() &&
         seconds <= std::numeric_limits<std::int32_t>::max();
}

// The time of `value` ms split by 64-bit division, when its seconds fit.
void checkTimeOf(std::int64_t value, QNTime actual) {
  if (!fits(value)) return;
  QM_FUZZ_CHECK(actual.seconds == value / kMsPerSecond && actual.milliseconds == value % kMsPerSecond);
}

QNTime time(FuzzedDataProvider& input) {
  return {input.ConsumeIntegral<std::int32_t>(), input.ConsumeIntegral<std::int32_t>()};
}

void fuzzMakeEndTime(FuzzedDataProvider& input) {
  const QNTime t0 = time(input);
  const QNTime t1 = time(input);
  const auto p0 = input.ConsumeIntegral<std::int64_t>();
  const auto p1 = input.ConsumeBool() ? p0 : input.ConsumeIntegral<std::int64_t>();
  std::int64_t p = 0;
  switch (input.ConsumeIntegralInRange(0, 2)) {
    case 0: p = p0; break;
    case 1: p = p1; break;
    default: p = input.ConsumeIntegral<std::int64_t>(); break;
  }
  const QNTime r = MakeEndTime(t0, p0, t1, p1, p);
  QM_FUZZ_CHECK(r.milliseconds > -kMsPerSecond && r.milliseconds < kMsPerSecond);
  if (p0 == p1 || p == p0) {
    checkTimeOf(ms(t0), r);
  } else if (p == p1) {
    checkTimeOf(ms(t1), r);
  } else if (std::min(p0, p1) < p && p < std::max(p0, p1) && fits(ms(t0)) && fits(ms(t1))) {
    // Between the reference PC times the time lies between the reference times.
    const std::int64_t actual = ms(r);
    QM_FUZZ_CHECK(std::min(ms(t0), ms(t1)) <= actual && actual <= std::max(ms(t0), ms(t1)));
  }
}

void fuzzRoundStartEndTime(FuzzedDataProvider& input) {
  std::uint32_t interval = 0;
  switch (input.ConsumeIntegralInRange(0, 2)) {
    case 0: interval = input.ConsumeIntegralInRange<std::uint32_t>(0, kMsPerSecond); break;
    case 1: interval = input.ConsumeIntegralInRange<std::uint32_t>(0, kLongestRounded + 1); break;
    default: interval = input.ConsumeIntegral<std::uint32_t>(); break;
  }
  const QNTime start = time(input);
  const QNTime end = time(input);
  QNTime roundedStart = start;
  QNTime roundedEnd = end;
  RoundStartEndTime(interval, roundedStart, roundedEnd);
  if (interval == 0 || interval > kLongestRounded) {
    QM_FUZZ_CHECK(same(start, roundedStart) && same(end, roundedEnd));
    return;
  }
  checkRounded(start, end, roundedStart, roundedEnd, interval);
}

}  // namespace

// The start moves up and the end down, each by less than the interval, to
// times whose milliseconds lie in 0..999 — before 1970 as after. Only a
// rounding that would leave the QN time range leaves both as they were.
void checkRounded(QNTime startBefore, QNTime endBefore, QNTime startAfter, QNTime endAfter,
                  std::uint32_t longest) {
  const bool unchanged = same(startBefore, startAfter) && same(endBefore, endAfter);
  if (longest == 0) {  // no grid: nothing moves
    QM_FUZZ_CHECK(unchanged);
    return;
  }
  const auto inside = [&](QNTime t) { return kEarliestMs + longest <= ms(t) && ms(t) <= kLatestMs - longest; };
  const bool inRange = inside(startBefore) && inside(endBefore);
  if (unchanged && !inRange) return;
  QM_FUZZ_CHECK(normalized(startAfter) && normalized(endAfter));
  QM_FUZZ_CHECK(ms(startAfter) >= ms(startBefore) && ms(startAfter) - ms(startBefore) < longest);
  QM_FUZZ_CHECK(ms(endAfter) <= ms(endBefore) && ms(endBefore) - ms(endAfter) < longest);
}

void fuzzTimeArithmetic(FuzzedDataProvider& input) {
  fuzzMakeEndTime(input);
  fuzzRoundStartEndTime(input);
}

}  // namespace qm::readers::qn::fuzz
