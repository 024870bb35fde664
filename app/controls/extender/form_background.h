// The picture the form extender paints behind a form: kept as the form's
// window brush, so that it survives repainting; taking it away gives the
// form its own palette back.
#pragma once

#include <QImage>
#include <QPalette>

#include "app/controls/extender/background_gradient.h"

class QWidget;

namespace qm::controls {

class FormBackground {
 public:
  // Paints the band of the settings over the picture the form shows (or its
  // back colour, which stands in for the settings' back colour); with
  // `clear` the earlier picture goes first. Modes other than 1 to 3 paint
  // nothing and keep the picture as it is.
  void paint(QWidget& form, bool clear, BackgroundSettings settings);
  // The form's back colour follows a new application palette, unless the
  // form had a palette of its own.
  void applicationPaletteChanged(const QWidget& form);

 private:
  void apply(QWidget& form);
  void remove(QWidget& form);

  QImage picture_;
  bool applied_ = false;
  QPalette ownPalette_;  // the form's palette before the picture
  bool ownPaletteSet_ = false;
  bool ownAutoFill_ = false;
};

}  // namespace qm::controls
