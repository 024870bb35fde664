/*
 * Rounds with nearbyint, which sends halves to the even neighbour under the default rounding mode,
 * then clamps the result to the 32-bit range.
 */
#include "app/controls/common/round_half_even.h"

#include <cmath>
#include <limits>

namespace qm::controls {

std::int32_t roundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
  constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
  // The default rounding mode rounds halves to even.
  const double rounded = std::nearbyint(value);
  // The limits are checked on the double before the cast, so an out-of-range value never reaches
  // the cast. For example, 3e9 gives 2147483647.
  if (rounded <= kLowest) return std::numeric_limits<std::int32_t>::min();
  if (rounded >= kHighest) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(rounded);
}

}  // namespace qm::controls
