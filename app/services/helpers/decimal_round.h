// Rounding to a number of decimals as a person does on paper.
#pragma once

#include <cstdint>

namespace qm::services {

// Rounds the value's shortest decimal text half away from zero (2.345 to 2
// decimals gives 2.35, -2.5 to 0 gives -3). Negative decimals round to tens,
// hundreds and so on. Decimals outside -28 to 28, or a result beyond the
// range of 28-digit decimal numbers, give the value unchanged.
double fkt_round(double value, std::int16_t decimals);

}  // namespace qm::services
