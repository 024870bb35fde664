/*
 * Draws and handles one small title-bar push button. The style first paints a command-button
 * panel, sunken while isDown() and raised otherwise. One of four glyphs is then drawn on top in
 * the palette's ButtonText colour. setGlyph repaints only when the glyph really changes. A left
 * press emits aboutToPress and then goes on to the normal press handling, so listeners run before
 * the button takes the press.
 */
#include "app/controls/extender/caption_button.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QStyle>
#include <QStyleOptionButton>

namespace qm::controls {

CaptionButton::CaptionButton(QWidget* titleBarOwner) : QAbstractButton(titleBarOwner) {
  // A click on the button leaves the keyboard focus where it was on the form.
  setFocusPolicy(Qt::NoFocus);
}

void CaptionButton::setGlyph(Glyph glyph) {
  if (glyph == glyph_) return;
  glyph_ = glyph;
  update();
}

void CaptionButton::mousePressEvent(QMouseEvent* event) {
  // The signal is emitted before the base handler, which is what sets the button down and emits
  // pressed.
  if (event->button() == Qt::LeftButton) emit aboutToPress();
  QAbstractButton::mousePressEvent(event);
}

void CaptionButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOptionButton option;
  option.initFrom(this);
  option.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
  style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter, this);

  // The glyph fills the middle half of the face and moves with a push.
  const qreal side = std::min(width(), height()) / 2.0;
  // Example: a 40x20 button gives side 10, so the face runs from (15,5) to (25,15); pushed, it
  // shifts to (16,6).
  QRectF face(0, 0, side, side);
  face.moveCenter(QRectF(rect()).center());
  if (isDown()) face.translate(1, 1);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor ink = palette().color(QPalette::ButtonText);
  painter.setPen(QPen(ink, 1.2));
  switch (glyph_) {
    case TriangleUp:
    case TriangleDown: {
      // For an up triangle on that face, the apex sits at y 7 and the base at y 13, and the base
      // spans the face's full width.
      const qreal apex = glyph_ == TriangleUp ? face.top() + side * 0.2 : face.bottom() - side * 0.2;
      const qreal base = glyph_ == TriangleUp ? face.bottom() - side * 0.2 : face.top() + side * 0.2;
      painter.setBrush(ink);
      painter.drawPolygon(QPolygonF({QPointF(face.left(), base), QPointF(face.right(), base),
                                     QPointF(face.center().x(), apex)}));
      break;
    }
    case HollowDot:
    case FilledDot:
      painter.setBrush(glyph_ == FilledDot ? QBrush(ink) : QBrush(Qt::NoBrush));
      painter.drawEllipse(face.adjusted(side * 0.15, side * 0.15, -side * 0.15, -side * 0.15));
      break;
  }
}

}  // namespace qm::controls
