/*
 * Checks and cleans what the user types into the page's boxes. A validator allows up to four
 * digits, a fix-up lifts row or column numbers below 1 to 1, and a filter strips file-name
 * characters while keeping the caret's place.
 */
#include "app/pages/settings_page/settings_filters.h"

#include <QLineEdit>

namespace qm::pages {
namespace {

constexpr int kRowColumnDigits = 4;

bool isDigit(QChar c) { return c >= '0' && c <= '9'; }

}  // namespace

QValidator::State RowColumnValidator::validate(QString& input, int&) const {
  if (input.size() > kRowColumnDigits) return Invalid;
  for (const QChar c : input) {
    if (!isDigit(c)) return Invalid;
  }
  return Acceptable;
}

void atLeastOne(QLineEdit& box) {
  const QString text = box.text();
  bool number = false;
  const int value = text.toInt(&number);
  // Empty or non-numeric text is left alone; "0" becomes "1".
  if (number && value < 1) box.setText("1");
}

void withoutFileNameCharacters(QLineEdit& box) {
  static const QString kRefused = QStringLiteral("/\\?<>*:|\"");
  const QString text = box.text();
  QString kept;
  int caret = box.cursorPosition();
  for (int i = 0; i < text.size(); ++i) {
    if (kRefused.contains(text[i])) {
      // Each removed character before the caret moves it one place left. For "a*b|" with the caret
      // at 4, "ab" is kept with the caret at 2.
      if (i < box.cursorPosition()) --caret;
      continue;
    }
    kept += text[i];
  }
  if (kept == text) return;
  box.setText(kept);
  box.setCursorPosition(caret);
}

}  // namespace qm::pages
