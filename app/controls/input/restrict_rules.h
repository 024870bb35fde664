// The rules of the masked text boxes: what one typed character makes of the
// box's text, and what leaving the box makes of it.
#pragma once

#include <QChar>
#include <QLocale>
#include <QString>
#include <optional>

namespace qm::controls {

// The restriction types of a masked box.
enum RestrictType : int {
  kRestrictDate = 0,        // dd.mm.yyyy
  kRestrictDigits = 1,
  kRestrictDollar = 2,      // "$" amount, at most two decimals
  kRestrictPercent = 3,     // ends with "%"
  kRestrictUpperCase = 4,
  kRestrictLowerCase = 5,
  kRestrictDecimal = 6,     // digits, "." and ","
  kRestrictTime = 7,        // hh:mm:ss, seconds always ":00"
  kRestrictPrintable = 8,   // codes 33 to 126 but the grave accent
};

struct FilteredText {
  QString text;
  int caret = 0;

  friend bool operator==(const FilteredText&, const FilteredText&) = default;
};

// The box's new text and caret after `character` is typed at `caret` over a
// selection of `selectionLength` characters, or nothing when the key is
// refused. A date box replaces everything from the caret on.
std::optional<FilteredText> FilterKey(int type, const QString& text, int caret, int selectionLength, QChar character);

// The text a box of `type` holds once it loses the focus: a date gets its
// century or is emptied when it is too short, amounts and percentages are
// written in `locale`'s form; other texts stay.
QString LostFocusText(int type, const QString& text, const QLocale& locale);

}  // namespace qm::controls
