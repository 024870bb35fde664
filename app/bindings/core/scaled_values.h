// The scaling of the raw integer samples a reader library delivers, the same
// for every family that reads 16- or 32-bit values a block at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qm::bindings {

// Per channel: 10 to its decimals, 1 for none. Exact: 10^d is exact in a
// double and the division by it rounds once.
std::vector<double> decimalDivisors(const std::vector<std::int32_t>& decimals);

// `count` raw values divided by `divisor` into every `stride`-th cell from
// `out`: 32-bit values when `wide`, else 16-bit ones packed at the start of
// `raw` (a library buffer of 4 bytes per value either way).
void putScaled(const std::int32_t* raw, bool wide, std::size_t count, double divisor, double* out, std::size_t stride);

// The width of each of `columns` columns, asked of the library:
// `readOne(column, buffer)` reads one value into a 4-byte buffer, false when
// the library refuses. One value read into a buffer of 0x00 and then of 0xFF
// that leaves bytes 2 and 3 alone both times is a 16-bit entry. `wide` is
// sized first: a refusal leaves the columns not yet asked narrow.
template <typename ReadOne>
bool probeWideColumns(std::size_t columns, ReadOne&& readOne, std::vector<bool>& wide) {
  wide.assign(columns, false);
  for (std::size_t c = 0; c < columns; ++c) {
    bool untouched = true;
    for (const unsigned char fill : {0x00, 0xFF}) {
      unsigned char probe[4];
      std::memset(probe, fill, sizeof probe);
      if (!readOne(static_cast<std::int32_t>(c), probe)) return false;
      untouched = untouched && probe[2] == fill && probe[3] == fill;
    }
    wide[c] = !untouched;
  }
  return true;
}

}  // namespace qm::bindings
