/*
 * Checks the aspect keeping resize step. For the edge being dragged, keepAspect moves a second
 * side so that width and height change by the same amount. sizingEdge works out that edge from
 * which sides moved between the old and new rectangle. Each case is worked on a 300 by 200
 * rectangle.
 */
#include "app/controls/extender/keep_aspect.h"

#include <gtest/gtest.h>

namespace qm::controls {
namespace {

// QRect counts right and bottom inclusively, so a width of 300 ends at 399.
const QRect kOld(100, 100, 300, 200);  // left 100, top 100, right 399, bottom 299

TEST(KeepAspect, WidthAndHeightChangeByTheSameAmount) {
  const struct {
    int edge;
    QRect proposed;
    QRect expected;
  } cases[] = {
      {kEdgeRight, kOld.adjusted(0, 0, 40, 0), kOld.adjusted(0, 0, 40, 40)},
      {kEdgeTopRight, kOld.adjusted(0, -10, 40, 0), kOld.adjusted(0, -40, 40, 0)},
      {kEdgeLeft, kOld.adjusted(-30, 0, 0, 0), kOld.adjusted(-30, -30, 0, 0)},
      {kEdgeTop, kOld.adjusted(0, 20, 0, 0), kOld.adjusted(20, 20, 0, 0)},
      {kEdgeTopLeft, kOld.adjusted(-20, 5, 0, 0), kOld.adjusted(-20, -20, 0, 0)},
      {kEdgeBottom, kOld.adjusted(0, 0, 0, 15), kOld.adjusted(0, 0, 15, 15)},
      {kEdgeBottomLeft, kOld.adjusted(-10, 0, 0, 99), kOld.adjusted(-10, 0, 0, 10)},
      {kEdgeBottomRight, kOld.adjusted(0, 0, 25, -7), kOld.adjusted(0, 0, 25, 25)},
      {0, kOld.adjusted(0, 0, 25, -7), kOld.adjusted(0, 0, 25, -7)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edge);
    EXPECT_EQ(c.expected, keepAspect(c.edge, kOld, c.proposed));
  }
}

TEST(KeepAspect, EdgeOfTheSidesThatMoved) {
  EXPECT_EQ(kEdgeRight, sizingEdge(kOld, kOld.adjusted(0, 0, 40, 0)));
  EXPECT_EQ(kEdgeTopLeft, sizingEdge(kOld, kOld.adjusted(-4, -4, 0, 0)));
  // Left and bottom moved, so the edge is BottomLeft, whichever way each side went.
  EXPECT_EQ(kEdgeBottomLeft, sizingEdge(kOld, kOld.adjusted(3, 0, 0, 9)));
  EXPECT_EQ(kEdgeTop, sizingEdge(kOld, kOld.adjusted(0, 6, 0, 0)));
  // An unmoved rectangle gives edge 0.
  EXPECT_EQ(0, sizingEdge(kOld, kOld));
}

}  // namespace
}  // namespace qm::controls
