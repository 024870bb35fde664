// What the settings page lets the user type or paste into its row, column,
// name pattern and suffix boxes. Texts the program sets pass unchanged: a
// validator does not undo a text set by the program, and the filters follow
// user edits only.
#pragma once

#include <QValidator>

class QLineEdit;

namespace qm::pages {

// Digits only, at most four: a keystroke or paste that would make anything
// else is refused.
class RowColumnValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override;
};

// After a user edit of a row or column box: a number below 1 becomes "1".
void atLeastOne(QLineEdit& box);

// After a user edit of a name pattern or suffix box: the characters a file
// name cannot hold (/ \ ? < > * : | and the double quote) go, and the caret
// stays where it was among the characters kept.
void withoutFileNameCharacters(QLineEdit& box);

}  // namespace qm::pages
