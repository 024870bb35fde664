/*
 * Loads the toolbar strip from the program's resources and cuts single 24-pixel images out of it,
 * with magenta pixels masked away.
 */
#include "app/pages/framework/artwork.h"

#include <QBitmap>
#include <QColor>

namespace qm::pages {

QImage toolbarStrip() { return QImage(QStringLiteral(":/TB_BITMAP")); }

QPixmap toolbarPicture(int index) {
  const QImage strip = toolbarStrip();
  // Image 10 needs a strip at least 264 pixels wide; a narrower or missing strip gives an empty
  // pixmap.
  if (index < 0 || strip.width() < (index + 1) * kToolbarImageSize) return {};
  QPixmap picture = QPixmap::fromImage(strip.copy(index * kToolbarImageSize, 0, kToolbarImageSize, kToolbarImageSize));
  picture.setMask(picture.createMaskFromColor(QColor(255, 0, 255)));
  return picture;
}

}  // namespace qm::pages
