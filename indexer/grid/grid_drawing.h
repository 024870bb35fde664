// Drawing primitives of the grid, in the pixel rules of its layout: lines
// leave out their end point, fills their right and bottom edges.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRect>
#include <cstdint>

namespace qm::indexer {

// The colour of a plain 0xBBGGRR value.
QColor plainColor(std::uint32_t bgr);
QColor inverseColor(const QColor& color);
// An axis-aligned line; other lines are not drawn.
void drawGridLine(QPainter& painter, int x1, int y1, int x2, int y2, const QColor& color, int width = 1);
void fillGridRect(QPainter& painter, int left, int top, int right, int bottom, const QColor& color);

// The hand-drawn header cell looks (state 1 normal, 2 hot, 3 pressed):
// the light one, with `buttonFace` as its normal fill, and the gradient one.
void drawHeaderFallback(QPainter& painter, QRect cell, int state, const QColor& buttonFace);
void drawHeaderGradient(QPainter& painter, QRect cell, int state);

}  // namespace qm::indexer
