// Equal change of width and height while a border of the form is dragged.
#pragma once

#include <QRect>

namespace qm::controls {

// The sizing edges, numbered as the FormResizing event reports them.
enum SizingEdge : int {
  kEdgeLeft = 1,
  kEdgeRight = 2,
  kEdgeTop = 3,
  kEdgeTopLeft = 4,
  kEdgeTopRight = 5,
  kEdgeBottom = 6,
  kEdgeBottomLeft = 7,
  kEdgeBottomRight = 8,
};

// The edge whose sides moved from `before` to `after`; 0 when none did.
int sizingEdge(const QRect& before, const QRect& after);

// The proposed rectangle `proposed`, dragged at `edge` from `old`, adjusted
// so that width and height change by the same number of pixels; at a corner
// the horizontal movement decides. Any other edge leaves it as it is.
QRect keepAspect(int edge, const QRect& old, const QRect& proposed);

}  // namespace qm::controls
