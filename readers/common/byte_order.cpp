/*
 * Implements the in-place conversions by loading each field in one order and storing it back in
 * the other, so on a host of the same order the bytes stay as they were.
 */
#include "readers/common/byte_order.h"

#include <bit>

namespace qm::readers {
namespace {

template <typename T>
void convertInPlace(void* at, Endian from, Endian to) {
  auto* p = static_cast<std::uint8_t*>(at);
  // The whole value is loaded before anything is stored, so source and target may be the same
  // bytes; big-endian 00 01 on a little-endian host loads as 1 and is stored as 01 00.
  storeUnsigned<T>(p, loadUnsigned<T>(p, from), to);
}

constexpr Endian hostOrder() {
  return std::endian::native == std::endian::big ? Endian::Big : Endian::Little;
}

}  // namespace

void bigToHost64(void* value) { convertInPlace<std::uint64_t>(value, Endian::Big, hostOrder()); }
void hostToBig64(void* value) { convertInPlace<std::uint64_t>(value, hostOrder(), Endian::Big); }

void bigToHostPair16(void* pair) {
  auto* p = static_cast<std::uint8_t*>(pair);
  convertInPlace<std::uint16_t>(p, Endian::Big, hostOrder());
  convertInPlace<std::uint16_t>(p + 2, Endian::Big, hostOrder());
}
void hostToBigPair16(void* pair) {
  auto* p = static_cast<std::uint8_t*>(pair);
  convertInPlace<std::uint16_t>(p, hostOrder(), Endian::Big);
  convertInPlace<std::uint16_t>(p + 2, hostOrder(), Endian::Big);
}

void bigToHostSecondsForm(void* stamp) {
  auto* p = static_cast<std::uint8_t*>(stamp);
  convertInPlace<std::uint32_t>(p, Endian::Big, hostOrder());
  // The four seconds bytes come first, then the two 16-bit fields at offsets 4 and 6; the signed
  // one converts like an unsigned one, as only bytes move.
  bigToHostPair16(p + 4);
}
void hostToBigSecondsForm(void* stamp) {
  auto* p = static_cast<std::uint8_t*>(stamp);
  convertInPlace<std::uint32_t>(p, hostOrder(), Endian::Big);
  hostToBigPair16(p + 4);
}

}  // namespace qm::readers
