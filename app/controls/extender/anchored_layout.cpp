/*
 * Keeps anchored controls in step with their form. The first call records every child widget's
 * geometry and a reference size. Each later call at a new size places the controls from those
 * records plus the growth since the reference. Widgets created after the first call are not in the
 * records and are never moved.
 */
#include "app/controls/extender/anchored_layout.h"

#include <QVariant>
#include <optional>

#include "app/controls/common/round_half_even.h"

namespace qm::controls {
namespace {

// The two anchor letters of a tag whose first "|" is its third character
// from the end.
std::optional<QString> anchorLetters(const QString& tag) {
  const qsizetype bar = tag.indexOf(u'|');
  // "x|LT" gives "LT", while "a|b|LT" and "x|L" give nothing.
  if (bar < 0 || bar != tag.size() - 3) return std::nullopt;
  return tag.right(2);
}

// The first of `letters` (in their order) found in the anchor, 0 for none.
QChar firstOf(const QString& anchor, const char* letters) {
  for (const char* letter = letters; *letter != '\0'; ++letter) {
    // A tag ending "|RL" acts as L, since L is tried before R.
    if (anchor.contains(QChar::fromLatin1(*letter))) return QChar::fromLatin1(*letter);
  }
  return QChar();
}

}  // namespace

void AnchoredLayout::ResizeControls(const QWidget& form, QSize parentSize, bool minimised, QSize reference) {
  if (minimised) return;
  if (!initialised_) {
    for (QWidget* control : form.findChildren<QWidget*>()) records_.push_back({control, control->geometry()});
    reference_ = QSize(reference.width() > 0 ? reference.width() : parentSize.width(),
                       reference.height() > 0 ? reference.height() : parentSize.height());
    initialised_ = true;
  }
  // last_ starts as an invalid size, so the first call always lays out.
  if (parentSize == last_) return;

  const int dW = parentSize.width() - reference_.width();
  const int dH = parentSize.height() - reference_.height();
  // Half of each growth, used by the M and C anchors and computed once for all controls.
  const int halfW = roundHalfEven(dW / 2.0);
  const int halfH = roundHalfEven(dH / 2.0);
  for (const Record& record : records_) {
    QWidget* control = record.control;
    // A recorded control that has since been deleted is skipped.
    if (control == nullptr) continue;
    const std::optional<QString> anchor = anchorLetters(control->property("Tag").toString());
    if (!anchor) continue;
    QRect geometry = control->geometry();
    switch (firstOf(*anchor, "LMR").toLatin1()) {
      // Positions come from the recorded geometry, not the current one: a control at x 100 in a
      // form grown by 30 goes to 130 however often this runs.
      case 'L': geometry.moveLeft(record.geometry.left() + dW); break;
      case 'M': geometry.moveLeft(record.geometry.left() + halfW); break;
      case 'R':
        // A width of 0 stays; a negative one is refused and the width kept.
        if (geometry.width() != 0 && record.geometry.width() + dW >= 0) {
          geometry.setWidth(record.geometry.width() + dW);
        }
        break;
      default: break;
    }
    switch (firstOf(*anchor, "TCB").toLatin1()) {
      case 'T': geometry.moveTop(record.geometry.top() + dH); break;
      case 'C': geometry.moveTop(record.geometry.top() + halfH); break;
      case 'B':
        if (geometry.height() != 0 && record.geometry.height() + dH >= 0) {
          geometry.setHeight(record.geometry.height() + dH);
        }
        break;
      default: break;
    }
    if (geometry != control->geometry()) control->setGeometry(geometry);
  }
  last_ = parentSize;
}

}  // namespace qm::controls
