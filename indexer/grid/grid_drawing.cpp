/*
 * Drawing primitives for the grid: colours from 0xBBGGRR values, axis-aligned lines drawn as
 * filled rectangles, fills that leave out their right and bottom edges, and two hand-drawn header
 * cell looks. Each header look picks its fill and set of lines from the state value.
 */
#include "indexer/grid/grid_drawing.h"

#include <QLinearGradient>
#include <algorithm>
#include <cstdlib>

namespace qm::indexer {
namespace {

// The header state numbers, as listed for drawHeaderFallback.
constexpr int kStateHot = 2;
constexpr int kStatePressed = 3;

}  // namespace

// The low byte is red, the middle byte green and the high byte blue: 0x0000FF gives pure red.
QColor plainColor(std::uint32_t bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>(bgr >> 8 & 0xFF), static_cast<int>(bgr >> 16 & 0xFF));
}

QColor inverseColor(const QColor& color) {
  return QColor(255 - color.red(), 255 - color.green(), 255 - color.blue());
}

void drawGridLine(QPainter& painter, int x1, int y1, int x2, int y2, const QColor& color, int width) {
  // Every line of the grid runs along one axis: a rectangle of pen width
  // centred on it covers exactly the pixels from the start to the end point.
  const int pen = std::max(width, 1);
  // Wider pens are centred: width 3 gives offset 1 and covers y1-1 to y1+1. Width 2 gives offset 0
  // and covers y1 to y1+1.
  const int offset = (pen - 1) / 2;
  if (y1 == y2 && x1 != x2) {
    // From x1=10 to x2=20 the fill covers 10 to 19. Reversed, from 20 to 10, min(20, 11)=11 covers
    // 11 to 20. Either way the start is drawn and the end point is left out. Diagonal lines and
    // single points draw nothing.
    painter.fillRect(std::min(x1, x2 + 1), y1 - offset, std::abs(x2 - x1), pen, color);
  } else if (x1 == x2 && y1 != y2) {
    painter.fillRect(x1 - offset, std::min(y1, y2 + 1), pen, std::abs(y2 - y1), color);
  }
}

void fillGridRect(QPainter& painter, int left, int top, int right, int bottom, const QColor& color) {
  // An empty or inverted rectangle draws nothing.
  if (right > left && bottom > top) painter.fillRect(left, top, right - left, bottom - top, color);
}

void drawHeaderFallback(QPainter& painter, QRect cell, int state, const QColor& buttonFace) {
  // r and b are one past the cell's last pixel, matching the exclusive ends of the line and fill
  // helpers.
  const int l = cell.left();
  const int t = cell.top();
  const int r = cell.right() + 1;
  int b = cell.bottom() + 1;
  // The line set takes a colour mapping, so the pressed look reuses the same positions with
  // inverted colours.
  const auto normalLines = [&](auto colour) {
    drawGridLine(painter, l, b - 1, r, b - 1, colour(0xB2C2C5));
    drawGridLine(painter, l, b - 2, r, b - 2, colour(0xBECFD2));
    drawGridLine(painter, l, b - 3, r, b - 3, colour(0xC8D8DC));
    drawGridLine(painter, r - 2, t + 2, r - 2, b - 4, colour(0x99A8AC));
    drawGridLine(painter, l, t + 2, l, b - 4, colour(0xFFFFFF));
  };
  if (state == kStateHot) {
    fillGridRect(painter, l, t, r, b, plainColor(0xF3F8FA));
    drawGridLine(painter, l + 2, b - 1, r - 2, b - 1, plainColor(0x19B1F9));
    drawGridLine(painter, l + 1, b - 2, r - 1, b - 2, plainColor(0x47C2FC));
    drawGridLine(painter, l, b - 3, r, b - 3, plainColor(0x00A9F8));
  } else if (state == kStatePressed) {
    // The pressed look is one pixel shorter, so its bottom lines move up by one.
    b -= 1;
    fillGridRect(painter, l, t, r, b, Qt::black);
    normalLines([](std::uint32_t bgr) { return inverseColor(plainColor(bgr)); });
  } else {
    fillGridRect(painter, l, t, r, b, buttonFace);
    normalLines(plainColor);
  }
}

void drawHeaderGradient(QPainter& painter, QRect cell, int state) {
  const int l = cell.left();
  const int t = cell.top();
  int r = cell.right() + 1;
  const int b = cell.bottom() + 1;
  std::uint32_t from = 0xFCE1CB;
  std::uint32_t to = 0xE0A57D;
  // Hot and pressed cells end one pixel further left, use other gradient ends and leave out the
  // inner right line.
  if (state == kStateHot || state == kStatePressed) {
    r -= 1;
    from = state == kStateHot ? 0xDCFFFF : 0x087FE8;
    to = state == kStateHot ? 0x5BC0F7 : 0x7CDAF7;
  }
  QLinearGradient gradient(0, t, 0, b);
  gradient.setColorAt(0, plainColor(from));
  gradient.setColorAt(1, plainColor(to));
  // The QRect is built from inclusive corners, hence r-1 and b-1.
  if (r > l && b > t) painter.fillRect(QRect(QPoint(l, t), QPoint(r - 1, b - 1)), gradient);
  drawGridLine(painter, l, t, r, t, plainColor(0x9C613B));
  drawGridLine(painter, l, b - 1, r, b - 1, plainColor(0x9C613B));
  if (state != kStateHot && state != kStatePressed) drawGridLine(painter, r - 2, t + 2, r - 2, b - 4, plainColor(0xCB8C6A));
  drawGridLine(painter, l, t + 3, l, b - 3, plainColor(0xFFFFFF));
}

}  // namespace qm::indexer
