// The scaling of the raw integer samples a reader library delivers, the same
// for every family that reads 16- or 32-bit values a block at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm::bindings {

// Per channel: 10 to its decimals, 1 for none. Exact: 10^d is exact in a
// double and the division by it rounds once.
std::vector<double> decimalDivisors(const std::vector<std::int32_t>& decimals);

// `count` raw values divided by `divisor` into every `stride`-th cell from
// `out`: 32-bit values when `wide`, else 16-bit ones packed at the start of
// `raw` (a library buffer of 4 bytes per value either way).
void putScaled(const std::int32_t* raw, bool wide, std::size_t count, double divisor, double* out, std::size_t stride);

}  // namespace qm::bindings
