/*
 * Rewrites a box's text when it loses the focus. Short dates get a full year or are emptied.
 * Amounts and percentages that typedNumber accepts are written through the given locale with two
 * decimals. Anything else is returned unchanged.
 */
#include <QRegularExpression>

#include "app/controls/input/restrict_rules.h"

namespace qm::controls {
namespace {

// The value of an amount or percentage as typed: digits with at most one
// ".", once its sign is removed.
std::optional<double> typedNumber(QString text, QChar sign) {
  text.remove(sign);
  static const QRegularExpression number(QStringLiteral("^(\\d+\\.?\\d*|\\.\\d+)$"));
  if (!number.match(text).hasMatch()) return std::nullopt;
  // Only digits and one "." pass, so text that already carries a group separator or a minus sign
  // stays as typed; "" does not match.
  return text.toDouble();
}

constexpr int kPercentDecimals = 2;

}  // namespace

QString LostFocusText(int type, const QString& text, const QLocale& locale) {
  switch (type) {
    case kRestrictDate:
      switch (text.size()) {
        case 7:
          return text.left(6) + QStringLiteral("200") + text.right(1);
        case 8:
          // Two-digit years below 90 go to 20xx and the rest to 19xx, so "12.05.85" gives
          // "12.05.2085".
          return text.left(6) + (text.mid(6).toInt() < 90 ? QStringLiteral("20") : QStringLiteral("19")) + text.right(2);
        case 9:
          return text + u'0';
        default:
          return text.size() >= 10 ? text : QString();
      }
    case kRestrictDollar:
      if (const auto value = typedNumber(text, u'$')) return locale.toCurrencyString(*value, QString(), 2);
      return text;
    case kRestrictPercent:
      if (const auto value = typedNumber(text, u'%')) {
        return locale.toString(*value, 'f', kPercentDecimals) + locale.percent();
      }
      return text;
    default:
      return text;
  }
}

}  // namespace qm::controls
