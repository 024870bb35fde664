// What the hour and minute boxes of the schedule let the user type. The
// filters follow user edits only: a text the program sets passes unchanged.
#pragma once

#include <QString>

class QLineEdit;

namespace qm::pages {

// The number the text starts with; 0 when it starts with no digit.
int leadingNumber(const QString& text);

// After a user edit: the character left of the caret goes when it is no
// digit (the caret stays before the next character), a number above `limit`
// becomes `limit`; with `zeroBecomesOne` a remaining 0 becomes 1.
void filterTimeDigits(QLineEdit& box, int limit, bool zeroBecomesOne);

}  // namespace qm::pages
