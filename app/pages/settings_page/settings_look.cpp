/*
 * Gives the settings page its colours from the application palette. Named colours serve field
 * backgrounds, button faces, caption text and greyed text. The setters and getters use a caption
 * bar's own fore colour, or else the widget's palette. enableField shows an enabled field on the
 * base colour and a disabled one on the button colour; enableCaption gives a caption button text
 * or disabled window text.
 */
#include "app/pages/settings_page/settings_look.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include "app/controls/visual/b8_grad_line.h"

namespace qm::pages {

QColor colourW() { return QApplication::palette().color(QPalette::Base); }
QColor colourF() { return QApplication::palette().color(QPalette::Button); }
QColor colourT() { return QApplication::palette().color(QPalette::ButtonText); }
QColor colourG() { return QApplication::palette().color(QPalette::Disabled, QPalette::WindowText); }
QColor colourRed() { return QColor(255, 0, 0); }

void setBackground(QWidget& field, const QColor& colour) {
  QPalette palette = field.palette();
  palette.setColor(QPalette::Base, colour);
  field.setPalette(palette);
}

// Reads the Active group, which setBackground's setColor also sets, since a call without a group
// sets every group.
QColor backgroundOf(const QWidget& field) { return field.palette().color(QPalette::Active, QPalette::Base); }

void setTextColour(QWidget& control, const QColor& colour) {
  if (auto* bar = qobject_cast<controls::b8GradLine*>(&control)) {
    bar->setForeColor(controls::OleColor::fromColor(colour));
    return;
  }
  QPalette palette = control.palette();
  // A disabled check box or option keeps the colour its rule gives.
  palette.setColor(QPalette::WindowText, colour);
  palette.setColor(QPalette::ButtonText, colour);
  control.setPalette(palette);
}

QColor textColourOf(const QWidget& control) {
  if (const auto* bar = qobject_cast<const controls::b8GradLine*>(&control)) {
    // A fore colour that does not resolve against the palette gives an invalid QColor.
    return bar->ForeColor().toColor(control.palette()).value_or(QColor());
  }
  return control.palette().color(QPalette::Active, QPalette::WindowText);
}

void enableField(QWidget& field, bool enabled) {
  field.setEnabled(enabled);
  setBackground(field, enabled ? colourW() : colourF());
}

void enableCaption(QWidget& caption, bool enabled) { setTextColour(caption, enabled ? colourT() : colourG()); }

}  // namespace qm::pages
