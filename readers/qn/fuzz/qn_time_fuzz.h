// The time arithmetic of the QN reader under fuzzed arguments, and the
// promise of start and end rounding that the reader target checks too.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

#include "readers/qn/qn_records.h"

namespace qm::readers::qn::fuzz {

// Rounding with an interval of at most `longest` ms moves the start up and
// the end down, each by less than `longest`, and leaves milliseconds in
// 0..999. Checked for the times recorders write (from 1970 on, milliseconds
// 0..999) where the rounded start is still a QN time.
void checkRounded(QNTime startBefore, QNTime endBefore, QNTime startAfter, QNTime endAfter,
                  std::uint32_t longest);

// MakeEndTime and RoundStartEndTime with arguments taken from `input`.
void fuzzTimeArithmetic(FuzzedDataProvider& input);

}  // namespace qm::readers::qn::fuzz
