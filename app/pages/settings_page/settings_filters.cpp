#include "app/pages/settings_page/settings_filters.h"

namespace qm::pages {
namespace {

constexpr int kRowColumnDigits = 4;

// Drops the characters `refused` accepts, moving the caret back for each
// one before it.
template <typename Refused>
void dropCharacters(QString& input, int& pos, Refused refused) {
  QString kept;
  int caret = pos;
  for (int i = 0; i < input.size(); ++i) {
    if (refused(input[i])) {
      if (i < pos) --caret;
      continue;
    }
    kept += input[i];
  }
  input = kept;
  pos = caret;
}

}  // namespace

QValidator::State RowColumnValidator::validate(QString& input, int& pos) const {
  dropCharacters(input, pos, [](QChar c) { return c < '0' || c > '9'; });
  if (input.size() > kRowColumnDigits) return Invalid;
  if (!input.isEmpty() && input.toInt() < 1) {
    input = "1";
    pos = 1;
  }
  return Acceptable;
}

QValidator::State FileNameValidator::validate(QString& input, int& pos) const {
  static const QString kRefused = QStringLiteral("/\\?<>*:|\"");
  dropCharacters(input, pos, [](QChar c) { return kRefused.contains(c); });
  return Acceptable;
}

}  // namespace qm::pages
