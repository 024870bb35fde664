/*
 * Keeps a painted band picture as the form's Window brush. paint builds the picture over the
 * form's back colour (and over the earlier picture, unless cleared) and installs it with apply.
 * The first apply saves the form's palette, whether that palette was set explicitly, and the
 * form's auto-fill flag. remove restores all three.
 */
#include "app/controls/extender/form_background.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace qm::controls {

void FormBackground::paint(QWidget& form, bool clear, BackgroundSettings settings) {
  if (clear) {
    picture_ = QImage();
    remove(form);
  }
  if (settings.mode < 1 || settings.mode > 3 || form.width() < 1 || form.height() < 1) return;

  // Once the picture is installed, the form's Window brush holds the picture, so the saved palette
  // gives the back colour.
  const QColor back = (applied_ ? ownPalette_ : form.palette()).color(QPalette::Window);
  settings.backColor = back.rgb();
  QImage surface(form.size(), QImage::Format_RGB32);
  surface.fill(back);
  // Without `clear`, the new band is painted over the previous picture rather than a plain fill.
  if (!picture_.isNull()) QPainter(&surface).drawImage(0, 0, picture_);
  PaintBackground(surface, settings);
  picture_ = surface;
  apply(form);
}

void FormBackground::applicationPaletteChanged(const QWidget& form) {
  if (applied_ && !ownPaletteSet_) ownPalette_ = QApplication::palette(&form);
}

void FormBackground::apply(QWidget& form) {
  if (!applied_) {
    // These are saved only on the first apply, so a repaint never saves the picture's palette as
    // the form's own.
    ownPalette_ = form.palette();
    ownPaletteSet_ = form.testAttribute(Qt::WA_SetPalette);
    ownAutoFill_ = form.autoFillBackground();
    applied_ = true;
  }
  QPalette palette = form.palette();
  palette.setBrush(QPalette::Window, QBrush(picture_));
  form.setPalette(palette);
  form.setAutoFillBackground(true);
}

void FormBackground::remove(QWidget& form) {
  if (!applied_) return;
  // A form that had no palette of its own gets a default palette again, so it follows the
  // application palette.
  form.setPalette(ownPaletteSet_ ? ownPalette_ : QPalette());
  form.setAutoFillBackground(ownAutoFill_);
  applied_ = false;
}

}  // namespace qm::controls
