/*
 * Turns raw library samples into doubles. decimalDivisors gives each channel its power of ten, and
 * putScaled divides one channel's block of 16- or 32-bit values by that divisor into a strided
 * output table.
 */
#include "app/bindings/core/scaled_values.h"

#include <cmath>
#include <cstring>

namespace qm::bindings {

std::vector<double> decimalDivisors(const std::vector<std::int32_t>& decimals) {
  std::vector<double> divisors(decimals.size(), 1);
  for (std::size_t p = 0; p < decimals.size(); ++p) {
    // Decimals of 0 or below keep divisor 1, e.g. 2 gives 100 and -1 gives 1.
    if (decimals[p] >= 1) divisors[p] = std::pow(10.0, decimals[p]);
  }
  return divisors;
}

void putScaled(const std::int32_t* raw, bool wide, std::size_t count, double divisor, double* out, std::size_t stride) {
  if (wide) {
    for (std::size_t k = 0; k < count; ++k) out[k * stride] = raw[k] / divisor;
    return;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(raw);
  for (std::size_t k = 0; k < count; ++k) {
    std::int16_t value = 0;
    // memcpy reads each packed 16-bit value without an unaligned or type-punned load.
    std::memcpy(&value, bytes + k * sizeof value, sizeof value);
    out[k * stride] = value / divisor;
  }
}

}  // namespace qm::bindings
