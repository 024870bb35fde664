// The places of the alert windows standing on top of each other: slot n
// lies n window heights above the bottom of the work area.
#pragma once

#include <cstdint>

namespace qm::services {

class AlertSlots {
 public:
  static constexpr int kSlotCount = 8;

  // The lowest free slot, marked used; the top slot when all below it are
  // used, even when it is used too (the newest window then covers it).
  int take() {
    int slot = 1;
    while (slot < kSlotCount && (mask_ & bit(slot)) != 0) ++slot;
    mask_ |= bit(slot);
    return slot;
  }
  void release(int slot) { mask_ &= static_cast<std::uint8_t>(~bit(slot)); }
  // Bit 0 for slot 1 up to bit 7 for slot 8.
  std::uint8_t mask() const { return mask_; }

 private:
  static std::uint8_t bit(int slot) { return static_cast<std::uint8_t>(1u << (slot - 1)); }
  std::uint8_t mask_ = 0;
};

}  // namespace qm::services
