/*
 * Going forward, the head reaches width before the tail follows; going back, the tail returns to 0
 * first, then the head. Either end can overshoot by up to speed - 1.
 */
#include "app/controls/visual/busy_sweep.h"

namespace qm::controls {

bool BusySweep::Tick(std::int32_t width, std::int32_t speed) {
  if (forward) {
    if (head < width) {
      head += speed;
    } else if (tail < width) {
      tail += speed;
    } else {
      forward = false;
      return false;
    }
    return true;
  }
  if (head > 0 && tail > 0) {
    tail -= speed;
  } else if (head > 0) {
    head -= speed;
  } else {
    forward = true;
    return false;
  }
  return true;
}

}  // namespace qm::controls
