/*
 * Paints the tray pictures at run time rather than loading them. programPixmap() draws the shared
 * 32-pixel base, and programIcon() wraps that base as it is. runningIcon() paints one white corner
 * dot over a fresh copy on each call.
 */
#include "app/startup/tray/program_icon.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace qm::startup {
namespace {

constexpr int kIconSize = 32;
constexpr int kDotSize = 8;

QPixmap programPixmap() {
  QPixmap pixmap(kIconSize, kIconSize);
  pixmap.fill(QColor(0x1f, 0x4e, 0x8c));
  QPainter painter(&pixmap);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(kIconSize * 3 / 4);
  painter.setFont(font);
  painter.drawText(pixmap.rect(), Qt::AlignCenter, "Q");
  return pixmap;
}

}  // namespace

QIcon programIcon() { return QIcon(programPixmap()); }

QIcon runningIcon(int frame) {
  QPixmap pixmap = programPixmap();
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  constexpr int kFar = kIconSize - kDotSize - 1;
  static constexpr QPoint kCorners[kRunningFrameCount] = {{1, 1}, {kFar, 1}, {kFar, kFar}, {1, kFar}};
  // Wraps any int into 0..3, negative frames too: frame -1 gives ((-1 % 4) + 4) % 4 = 3, the
  // bottom-left corner, and frame 5 gives 1, the top right.
  const int index = ((frame % kRunningFrameCount) + kRunningFrameCount) % kRunningFrameCount;
  painter.drawEllipse(QRect(kCorners[index], QSize(kDotSize, kDotSize)));
  return QIcon(pixmap);
}

}  // namespace qm::startup
