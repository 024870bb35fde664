// Rounding to a whole number with halves to the even neighbour, as the
// controls convert between pixels and twips.
#pragma once

#include <cstdint>

namespace qm::controls {

// 2.5 gives 2, 3.5 gives 4, -2.5 gives -2. A value beyond the 32-bit range
// gives the nearest end of it; not-a-number gives 0.
std::int32_t roundHalfEven(double value);

}  // namespace qm::controls
