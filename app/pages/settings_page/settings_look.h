// The colours of the settings page's enabling rules: W window background,
// F button face, T button text, G grey text, and red for a missing path;
// all from the application's palette.
#pragma once

#include <QColor>

class QWidget;

namespace qm::pages {

QColor colourW();
QColor colourF();
QColor colourT();
QColor colourG();
QColor colourRed();

// The background of a field (its palette's base, in every state).
void setBackground(QWidget& field, const QColor& colour);
QColor backgroundOf(const QWidget& field);
// The text of a label, check box, option or caption bar.
void setTextColour(QWidget& control, const QColor& colour);
QColor textColourOf(const QWidget& control);

// An input field enabled with background W, or disabled with F.
void enableField(QWidget& field, bool enabled);
// A label or caption bar coloured T when what it names is enabled, else G.
void enableCaption(QWidget& caption, bool enabled);

}  // namespace qm::pages
