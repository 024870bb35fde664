// What the settings page lets the user type or paste into its row, column,
// name pattern and suffix boxes. Texts the program sets pass unchanged.
#pragma once

#include <QValidator>

namespace qm::pages {

// Digits only, at most four; a number below 1 becomes "1".
class RowColumnValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override;
};

// Removes the characters a file name cannot hold: / \ ? < > * : | and the
// double quote; the caret stays where it was among the characters kept.
class FileNameValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override;
};

}  // namespace qm::pages
