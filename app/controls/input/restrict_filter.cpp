/*
 * Decides what one typed character makes of a masked box's text and caret, or refuses the key.
 * FilterKey clamps the caret and selection, splits the text around the selection and branches on
 * the restriction type. Dates and times go to dateText and timeText, which check digits by their
 * position and pad or add separators. The other types rebuild the text and place the caret through
 * behind.
 */
#include <algorithm>

#include "app/controls/input/restrict_rules.h"

namespace qm::controls {
namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// The number written by the leading digits of `text` (0 when there are none).
int leadingNumber(const QString& text) {
  int value = 0;
  for (const QChar c : text) {
    // The cap keeps value from overflowing on long digit runs; "31.12" gives 31 and "" gives 0.
    if (!isDigit(c) || value > 100000) break;
    value = value * 10 + (c.unicode() - u'0');
  }
  return value;
}

// The `n`th character of `text` counted from 1, or a null character.
QChar at(const QString& text, int n) { return n >= 1 && n <= text.size() ? text[n - 1] : QChar(); }

// Sees only the text up to the caret plus c, so length is c's 1-based place and anything after the
// caret is dropped. A day digit over 3 or a month digit over 1 is padded and the dot added ("5"
// gives "05."). A "." pads a one-digit day or month ("12.3." gives "12.03."). Days over 31, months
// over 12, "00", year 0000 and digits where a dot belongs are refused.
std::optional<QString> dateText(QString t, int caret, QChar c) {
  const auto length = t.size();
  if (c == u'.') {
    if (caret == 1 && length == 2 && !t.startsWith(u'0')) return u'0' + t;
    if (length == 3 && caret == 2) return t;
    if (length == 5 && at(t, 4) != u'0') return t.left(3) + u'0' + t.mid(3);
    if (length == 6) return t;
    return std::nullopt;
  }
  if (!isDigit(c)) return std::nullopt;
  switch (length) {
    case 1:
      return leadingNumber(t) > 3 ? u'0' + t + u'.' : t;
    case 2: {
      const int first = leadingNumber(t.left(1));
      if (first >= 3) return leadingNumber(t) > 31 ? std::nullopt : std::optional(t + u'.');
      if (first == 0 && c == u'0') return std::nullopt;
      return t + u'.';
    }
    case 4:
      return leadingNumber(t.mid(3, 1)) > 1 ? t.left(3) + u'0' + t.mid(3) + u'.' : t;
    case 5:
      if (at(t, 4) == u'0') return c == u'0' ? std::nullopt : std::optional(t + u'.');
      return leadingNumber(t.mid(3, 2)) > 12 ? std::nullopt : std::optional(t + u'.');
    case 7:
    case 8:
    case 9:
      return t;
    case 10:
      return caret >= 6 && leadingNumber(t.mid(6)) > 0 ? std::optional(t) : std::nullopt;
    default:
      return std::nullopt;
  }
}

// Gets the whole text with c in place of the selection. Hours follow the day's rules with 23 as
// the limit ("7" gives "07:", "24" is refused). A first minute digit over 5 is padded, and
// complete minutes get ":00" seconds, so "12:7" gives "12:07:00".
std::optional<QString> timeText(QString t, int caret, QChar c) {
  const auto length = t.size();
  if (c == u':') {
    if (caret == 1 && length == 2 && !t.startsWith(u'0')) return u'0' + t;
    if ((length == 3 && caret == 2) || length == 5) return t;
    return std::nullopt;
  }
  if (!isDigit(c)) return std::nullopt;
  switch (length) {
    case 1:
      return leadingNumber(t) > 2 ? u'0' + t + u':' : t;
    case 2: {
      const int first = leadingNumber(t.left(1));
      if (first >= 2) return leadingNumber(t) > 23 ? std::nullopt : std::optional(t + u':');
      if (first == 0 && c == u'0') return std::nullopt;
      return t + u':';
    }
    case 4:
      return leadingNumber(t.mid(3, 1)) > 5 ? t.left(3) + u'0' + t.mid(3) + QStringLiteral(":00") : t;
    case 5:
      if (at(t, 4) == u'0') return t + QStringLiteral(":00");
      return leadingNumber(t.mid(3, 2)) > 59 ? std::nullopt : std::optional(t + QStringLiteral(":00"));
    default:
      return std::nullopt;  // the seconds are never typed
  }
}

}  // namespace

std::optional<FilteredText> FilterKey(int type, const QString& text, int caret, int selectionLength, QChar c) {
  // Out-of-range values are pulled in: caret 5 on "abc" becomes 3, and any selection then becomes
  // 0.
  caret = std::clamp(caret, 0, static_cast<int>(text.size()));
  selectionLength = std::clamp(selectionLength, 0, static_cast<int>(text.size()) - caret);
  const QString left = text.left(caret);
  const QString right = text.mid(caret + selectionLength);

  if (type == kRestrictDate || type == kRestrictTime) {
    const auto written = type == kRestrictDate ? dateText(left + c, caret, c) : timeText(left + c + right, caret, c);
    if (!written) return std::nullopt;
    return FilteredText{*written, static_cast<int>(written->size())};
  }

  QString t = left + c + right;
  const auto kept = static_cast<int>(text.size()) - selectionLength;
  // Just behind the typed character: the caret moves by what the text grew.
  const auto behind = [&](const QString& written, const QString& counted) {
    return FilteredText{written, caret + static_cast<int>(counted.size()) - kept};
  };
  switch (type) {
    case kRestrictDigits:
      return isDigit(c) ? std::optional(behind(t, t)) : std::nullopt;
    case kRestrictDecimal:
      return isDigit(c) || c == u'.' || c == u',' ? std::optional(behind(t, t)) : std::nullopt;
    case kRestrictPrintable: {
      const auto code = c.unicode();
      // Visible ASCII except the grave accent; space is refused.
      return code >= 33 && code <= 126 && code != 96 ? std::optional(behind(t, t)) : std::nullopt;
    }
    case kRestrictUpperCase:
    case kRestrictLowerCase:
      if (!isLetter(c)) return std::nullopt;
      t = type == kRestrictUpperCase ? t.toUpper() : t.toLower();
      return behind(t, t);
    case kRestrictDollar: {
      // Every "$" is dropped and one is put in front. Typing "3" at the end of "12" gives "$123"
      // with caret 2 + 4 − 2 = 4, behind the 3.
      t = u'$' + t.remove(u'$');
      if (c == u'.') {
        if (left.contains(u'.') || right.contains(u'.')) return std::nullopt;
        if (t.startsWith(QStringLiteral("$."))) t = QStringLiteral("$0.") + t.mid(2);
        return behind(t, t);
      }
      if (!isDigit(c)) return std::nullopt;
      const auto point = text.indexOf(u'.') + 1;  // counted from 1, 0 when none
      // A digit after the point is refused once two decimals follow it and the selection does not
      // cover them. For example, "$1.23" with caret 5 gives t "$1.234" and point 3 ≤ 6 − 3.
      if (point >= 1 && point <= t.size() - 3 && caret >= point && selectionLength < t.size() - point) {
        return std::nullopt;  // a third decimal
      }
      return behind(t, t);
    }
    case kRestrictPercent: {
      if (c == u'.') {
        if (left.contains(u'.') || right.contains(u'.')) return std::nullopt;
        if (t.startsWith(u'.')) t = u'0' + t;
      } else if (!isDigit(c)) {
        return std::nullopt;
      }
      const QString counted = t;
      // counted is taken before the "%" moves, so the caret stays ahead of the single trailing
      // "%". For example, "12" with caret 2 and "3" gives "123%" with caret 3.
      return behind(t.remove(u'%') + u'%', counted);
    }
    default:
      return std::nullopt;
  }
}

}  // namespace qm::controls
