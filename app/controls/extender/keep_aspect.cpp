/*
 * Works out which edge a sizing step dragged and then reshapes the proposed rectangle so width and
 * height grow or shrink by the same amount. sizingEdge compares the old and new sides. keepAspect
 * adjusts the side that was not dragged by the dragged side's movement.
 */
#include "app/controls/extender/keep_aspect.h"

namespace qm::controls {

int sizingEdge(const QRect& before, const QRect& after) {
  const bool left = after.left() != before.left();
  // When both the left and the right side moved, left wins; likewise top wins over bottom.
  const bool right = !left && after.right() != before.right();
  const bool top = after.top() != before.top();
  const bool bottom = !top && after.bottom() != before.bottom();
  if (top) return left ? kEdgeTopLeft : right ? kEdgeTopRight : kEdgeTop;
  if (bottom) return left ? kEdgeBottomLeft : right ? kEdgeBottomRight : kEdgeBottom;
  return left ? kEdgeLeft : right ? kEdgeRight : 0;
}

QRect keepAspect(int edge, const QRect& old, const QRect& proposed) {
  QRect adjusted = proposed;
  const int dLeft = proposed.left() - old.left();
  const int dRight = proposed.right() - old.right();
  const int dTop = proposed.top() - old.top();
  const int dBottom = proposed.bottom() - old.bottom();
  switch (edge) {
    // Example: dragging the left edge from 100 to 90 gives dLeft -10, so the top moves up 10 and
    // both width and height grow by 10.
    case kEdgeLeft: adjusted.setTop(proposed.top() + dLeft); break;
    case kEdgeRight: adjusted.setBottom(proposed.bottom() + dRight); break;
    case kEdgeTop: adjusted.setLeft(proposed.left() + dTop); break;
    case kEdgeTopLeft: adjusted.setTop(old.top() + dLeft); break;
    // At the top-right corner, a right side 10 further out raises the top by 10 from its old
    // place.
    case kEdgeTopRight: adjusted.setTop(old.top() - dRight); break;
    case kEdgeBottom: adjusted.setRight(proposed.right() + dBottom); break;
    case kEdgeBottomLeft: adjusted.setBottom(old.bottom() - dLeft); break;
    case kEdgeBottomRight: adjusted.setBottom(old.bottom() + dRight); break;
    default: break;
  }
  return adjusted;
}

}  // namespace qm::controls
