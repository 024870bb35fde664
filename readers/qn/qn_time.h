// Time arithmetic on QN times: the time of a PC time by interpolation, and
// rounding a start and end time to a sampling grid.
#pragma once

#include <cstdint>

#include "readers/qn/qn_records.h"

namespace qm::readers::qn {

// The time that belongs to PC time p, interpolated linearly through the
// pairs (t0, p0) and (t1, p1); t0 when p0 equals p1. Exact for every input:
// the product of the spans is formed in 128 bits, the quotient rounds
// toward zero.
QNTime MakeEndTime(QNTime t0, std::int64_t p0, QNTime t1, std::int64_t p1, std::int64_t p);

// Moves `start` up and `end` down to the grid of `interval` milliseconds:
// within the second up to 1000 ms, within the minute up to 60000 ms, within
// the hour up to 3600000 ms; longer intervals (and 0) leave both unchanged.
// Times before 1970 round the same way (the grid is counted with floor
// division); a result beyond the 32-bit seconds leaves both unchanged.
void RoundStartEndTime(std::uint32_t interval, QNTime& start, QNTime& end);

}  // namespace qm::readers::qn
