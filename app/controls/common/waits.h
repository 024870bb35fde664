// The program's two waits and the even test of the splash wipe. Qt Core only,
// so that the start-up can wait before any window exists.
#pragma once

#include <cstdint>

namespace qm::controls {

// Returns once `milliseconds` have passed on the monotonic clock, sleeping
// meanwhile: no events of the program run. 0 or less returns at once.
void sub_waitmsec(std::int32_t milliseconds);

// Returns once `seconds` have passed on the monotonic clock, letting the
// program's events run meanwhile (timers, paints, queued calls); without an
// application object it sleeps. 0 or less returns at once.
void sub_waitsec(float seconds);

// True when half of n equals half of n rounded to a whole number (half away
// from zero), that is when n is even.
bool fkt_iseven(double n);

}  // namespace qm::controls
