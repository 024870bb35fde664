#include "app/pages/run_page/schedule_filters.h"

#include <QLineEdit>

namespace qm::pages {

int leadingNumber(const QString& text) {
  int value = 0;
  for (const QChar c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c.unicode() - '0');
    // Two digits are all a box holds; a pasted run of them only has to stay
    // above every limit.
    if (value > 9999) break;
  }
  return value;
}

void filterTimeDigits(QLineEdit& box, int limit, bool zeroBecomesOne) {
  QString value = box.text();
  if (value.isEmpty()) return;
  int caret = box.cursorPosition();
  if (caret == 0) return;
  const QChar typed = value[caret - 1];
  if (typed < '0' || typed > '9') {
    value.remove(caret - 1, 1);
    --caret;
  }
  if (leadingNumber(value) > limit) value = QString::number(limit);
  // An emptied box stays empty: only a 0 that is there becomes 1.
  if (zeroBecomesOne && !value.isEmpty() && leadingNumber(value) == 0) value = "1";
  if (value != box.text()) box.setText(value);
  box.setCursorPosition(std::min(caret, static_cast<int>(value.size())));
}

}  // namespace qm::pages
