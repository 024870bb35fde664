/*
 * Builds the pieces of the splash window: a snapshot of the screen under an area, one step of a
 * comb wipe that copies a picture onto a surface, and the built-in picture drawn as a gradient
 * with the program's name.
 */
#include "app/controls/visual/mod_splash.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include "app/controls/common/waits.h"
#include "app/controls/visual/cls_grad.h"

namespace qm::controls {
namespace {

constexpr QSize kPictureSize(382, 194);  // the design size, 5730 x 2910 twips

// Points outside either image are dropped, so callers may pass coordinates past the edges.
void copyPixel(const QImage& picture, QImage& surface, int x, int y) {
  if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height()) return;
  if (x >= surface.width() || y >= surface.height()) return;
  surface.setPixel(x, y, picture.pixel(x, y));
}

}  // namespace

QImage fkt_desktopsnapshot(const QRect& area, const QColor& background) {
  // The screen holding the area's centre is used, else the primary screen. Coordinates are made
  // relative to that screen, and a failed grab or one of another size gives the plain fill
  // instead.
  QScreen* screen = QGuiApplication::screenAt(area.center());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (screen) {
    const QPoint origin = area.topLeft() - screen->geometry().topLeft();
    const QPixmap grabbed = screen->grabWindow(0, origin.x(), origin.y(), area.width(), area.height());
    if (!grabbed.isNull() && grabbed.size() == area.size()) return grabbed.toImage().convertToFormat(QImage::Format_RGB32);
  }
  QImage plain(area.size(), QImage::Format_RGB32);
  plain.fill(background);
  return plain;
}

// Parity picks half the rows of each column, so column 3 copies odd rows from the left and even
// rows of column W - 3 from the right. Row H and column W lie outside the picture, and copyPixel
// drops them.
void wipeColumn(const QImage& picture, QImage& surface, int column) {
  const int W = picture.width(), H = picture.height();
  for (int j = 0; j <= H; ++j) {
    if (fkt_iseven(column) == fkt_iseven(j)) copyPixel(picture, surface, column, j);
    if (fkt_iseven(W - column) != fkt_iseven(j)) copyPixel(picture, surface, W - column, j);
  }
}

QImage builtInSplashPicture() {
  QImage picture(kPictureSize, QImage::Format_RGB32);
  picture.fill(Qt::white);
  clsGrad grad;
  grad.setColor1(0x5A2D0A);  // deep blue at the left
  grad.setColor2(0xF0D8B4);  // pale blue at the right
  grad.setAngle(0);
  // The gradient covers the white fill, and the name is painted after it so it sits on top.
  grad.Draw(picture);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::TextAntialiasing);
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(48);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("Quillmark"));
  return picture;
}

}  // namespace qm::controls
