// The sweep of the busy bar: a band whose head and tail run to the right
// edge, then back to the left edge, over and over.
#pragma once

#include <cstdint>

namespace qm::controls {

struct BusySweep {
  std::int32_t head = 0;  // A: the band's leading end going forward
  std::int32_t tail = 0;  // B
  bool forward = true;

  // One timer tick on a bar `width` pixels wide; false when the tick only
  // switched the direction (nothing to draw).
  bool Tick(std::int32_t width, std::int32_t speed);
  void Reset() { head = tail = 0; }
};

}  // namespace qm::controls
