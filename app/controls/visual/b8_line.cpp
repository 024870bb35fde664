/*
 * Paints the separator as two one-pixel rows over a fill in the button shadow colour, each row
 * with its own colour and pen style. Setters store the value, emit PropertyChanged and schedule a
 * repaint. ReadProperties and WriteProperties use kSavedColor1, kSavedColor2 and style 1 as the
 * saved defaults.
 */
#include "app/controls/visual/b8_line.h"

#include <QPainter>
#include <QPen>
#include <QResizeEvent>

namespace qm::controls {
namespace {

constexpr OleColor kSavedColor1{16185592};
constexpr OleColor kSavedColor2 = OleColor::systemColor(16);  // button shadow

// Unknown codes, including 1 and 6, draw solid; 0 draws nothing.
Qt::PenStyle penStyle(std::int16_t style) {
  switch (style) {
    case 0:
      return Qt::NoPen;
    case 2:
      return Qt::DashLine;
    case 3:
      return Qt::DotLine;
    case 4:
      return Qt::DashDotLine;
    case 5:
      return Qt::DashDotDotLine;
    default:
      return Qt::SolidLine;
  }
}

}  // namespace

b8Line::b8Line(QWidget* parent) : QWidget(parent) { setFixedHeight(2); }

void b8Line::setBorderColor1(OleColor value) {
  color1_ = value;
  emit PropertyChanged(QStringLiteral("BorderColor1"));
  update();
}

void b8Line::setBorderColor2(OleColor value) {
  color2_ = value;
  emit PropertyChanged(QStringLiteral("BorderColor2"));
  update();
}

void b8Line::setBorderStyle1(std::int16_t value) {
  style1_ = value;
  emit PropertyChanged(QStringLiteral("BorderStyle1"));
  update();
}

void b8Line::setBorderStyle2(std::int16_t value) {
  style2_ = value;
  emit PropertyChanged(QStringLiteral("BorderStyle2"));
  update();
}

// Assigns the fields without the setters, so reading emits no PropertyChanged, and then repaints
// once.
void b8Line::ReadProperties(const PropertyBag& bag) {
  color1_ = bag.ReadProperty("BorderColor1", kSavedColor1);
  color2_ = bag.ReadProperty("BorderColor2", kSavedColor2);
  style1_ = bag.ReadProperty<std::int16_t>("BorderStyle1", 1);
  style2_ = bag.ReadProperty<std::int16_t>("BorderStyle2", 1);
  update();
}

void b8Line::WriteProperties(PropertyBag& bag) const {
  bag.WriteProperty("BorderColor1", color1_, kSavedColor1);
  bag.WriteProperty("BorderColor2", color2_, kSavedColor2);
  bag.WriteProperty<std::int16_t>("BorderStyle1", style1_, 1);
  bag.WriteProperty<std::int16_t>("BorderStyle2", style2_, 1);
}

void b8Line::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  update();
}

void b8Line::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, false);
  const QPalette& colours = palette();
  // The fill shows wherever a row has style 0 and in the gaps of dashed or dotted rows.
  painter.fillRect(rect(), OleColor::systemColor(16).toColor(colours).value_or(Qt::gray));
  // Draws one full-width row with an unantialiased 1-pixel pen; a colour that cannot be resolved
  // falls back to black.
  const auto drawRow = [&](int row, OleColor colour, std::int16_t style) {
    if (penStyle(style) == Qt::NoPen) return;
    painter.setPen(QPen(colour.toColor(colours).value_or(Qt::black), 1, penStyle(style)));
    painter.drawLine(0, row, width(), row);
  };
  drawRow(0, color1_, style1_);
  drawRow(1, color2_, style2_);
}

}  // namespace qm::controls
