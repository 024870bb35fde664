/*
 * Formats a cell's text for display under its column format. formatCellText tries the named date
 * formats first. Next it reads the text as a number and applies a named number format or a
 * 0/#/./,/% pattern. Last it tries a date pattern of d, m, y, h, n and s. Any text that fits none
 * of these is returned unchanged. Texts are read in the C locale before the user's locale, and
 * output uses the default QLocale for separators, currency and names.
 */
#include "indexer/grid/grid_cell_format.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>
#include <optional>

namespace qm::indexer {
namespace {

constexpr double kPercent = 100;

// The C locale is tried first, so "1.5" is read the same everywhere. A text such as "1,5" falls
// back to the user's locale, where it parses in a comma-decimal locale.
std::optional<double> numberOf(const QString& text) {
  bool ok = false;
  double value = QLocale::c().toDouble(text.trimmed(), &ok);
  if (!ok) value = QLocale().toDouble(text.trimmed(), &ok);
  return ok ? std::optional<double>(value) : std::nullopt;
}

// Tried in order: short date with long time, short date with short time, short date alone (taken
// as midnight), then ISO 8601. The first valid result wins.
std::optional<QDateTime> dateOf(const QString& text) {
  const QLocale locale = QLocale();
  const QString trimmed = text.trimmed();
  const QString dateFormat = locale.dateFormat(QLocale::ShortFormat);
  for (const QString& format : {dateFormat + u' ' + locale.timeFormat(QLocale::LongFormat),
                                dateFormat + u' ' + locale.timeFormat(QLocale::ShortFormat)}) {
    const QDateTime when = locale.toDateTime(trimmed, format);
    if (when.isValid()) return when;
  }
  const QDate date = locale.toDate(trimmed, dateFormat);
  if (date.isValid()) return QDateTime(date, QTime(0, 0));
  const QDateTime iso = QDateTime::fromString(trimmed, Qt::ISODate);
  if (iso.isValid()) return iso;
  return std::nullopt;
}

bool isNumberPattern(const QString& format) {
  return format.contains(u'0') || format.contains(u'#');
}

// A pattern of 0 (digit), # (digit when needed), "." and "," (grouping)
// with literal text before and after; "%" multiplies by 100.
QString formatNumber(double value, const QString& format) {
  // Example "#,##0.00 kg" with 1234.5: prefix "", suffix " kg", numeric "#,##0.00", 2 decimals
  // (both required), one required integer digit, grouped. digits "1234.50" becomes whole "1,234"
  // and fraction "50", so the result is "1,234.50 kg" in an English locale. "%" is not a
  // placeholder, so it stays in the prefix or suffix.
  const QLocale locale = QLocale();
  if (format.contains(u'%')) value *= kPercent;
  const auto isPlaceholder = [](QChar c) { return c == u'0' || c == u'#' || c == u'.' || c == u','; };
  qsizetype first = 0;
  while (first < format.size() && !isPlaceholder(format[first])) ++first;
  qsizetype last = format.size() - 1;
  while (last >= first && !isPlaceholder(format[last])) --last;
  const QString prefix = format.left(first);
  const QString suffix = format.mid(last + 1);
  const QString numeric = format.mid(first, last - first + 1);
  const qsizetype point = numeric.indexOf(u'.');
  const QString integerPart = point < 0 ? numeric : numeric.left(point);
  const QString fractionPart = point < 0 ? QString() : numeric.mid(point + 1);
  const int decimals = static_cast<int>(fractionPart.count(u'0') + fractionPart.count(u'#'));
  const int minDecimals = static_cast<int>(fractionPart.count(u'0'));
  const int minIntegerDigits = static_cast<int>(integerPart.count(u'0'));
  const bool grouped = integerPart.contains(u',');

  const double scale = std::pow(10.0, decimals);
  // Rounding works on the absolute value and the sign is added at the end, so -0.004 with "0.00"
  // gives "0.00", not "-0.00".
  const double rounded = std::round(std::fabs(value) * scale) / scale;
  QString digits = QString::number(rounded, 'f', decimals);
  QString whole = digits.section(u'.', 0, 0);
  QString fraction = decimals > 0 ? digits.section(u'.', 1, 1) : QString();
  while (fraction.size() > minDecimals && fraction.endsWith(u'0')) fraction.chop(1);
  // Without a required integer digit a zero whole part disappears: 0.5 with "#.##" gives ".5".
  if (whole == u"0" && minIntegerDigits == 0) whole.clear();
  while (whole.size() < minIntegerDigits) whole.prepend(u'0');
  if (grouped) {
    // Groups are always three digits, from the right, whatever the spacing of the commas in the
    // pattern.
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3) whole.insert(at, locale.groupSeparator());
  }
  QString result = whole;
  // The decimal point is added whenever the pattern has one, even with no digits after it: 3 with
  // "0." gives "3.".
  if (point >= 0) result += locale.decimalPoint() + fraction;
  const bool negative = value < 0 && rounded != 0;
  return prefix + (negative ? QStringLiteral("-") : QString()) + result + suffix;
}

// Translates d, m, y, h, n, s and AM/PM into the date patterns of QLocale;
// m after h is minutes, as n is.
QString qtDatePattern(const QString& format) {
  // Runs of one letter are counted without regard to case. Example: "dd/mm/yyyy hh:nn" becomes
  // "dd'/'MM'/'yyyy' 'HH':'mm". The m after h is read as minutes, and HH is used because the
  // format has no AM/PM.
  QString pattern;
  bool afterHour = false;
  const bool twelveHour = format.contains(QStringLiteral("AM/PM"), Qt::CaseInsensitive);
  for (qsizetype i = 0; i < format.size();) {
    const QChar c = format[i].toLower();
    qsizetype run = 1;
    while (i + run < format.size() && format[i + run].toLower() == c) ++run;
    if (format.mid(i, 5).compare(QStringLiteral("AM/PM"), Qt::CaseInsensitive) == 0) {
      pattern += QStringLiteral("AP");
      i += 5;
      continue;
    }
    if (c == u'd' || c == u'y' || c == u's') {
      // Runs of d, y and s pass through at their length, so "ddd" means what QLocale's ddd means.
      pattern += QString(run, c == u'd' ? u'd' : c);
    } else if (c == u'm') {
      // afterHour stays set across literals until an m is met, so in "hh:mm" the m is minutes. A
      // run of three or more m is always read as month.
      pattern += (afterHour && run <= 2) ? QString(run, u'm') : QString(run, u'M');
      afterHour = false;
    } else if (c == u'n') {
      pattern += QString(run, u'm');
    } else if (c == u'h') {
      pattern += QString(run, twelveHour ? u'h' : u'H');
      afterHour = true;
    } else {
      // Other characters become quoted literals, with each apostrophe doubled as QLocale patterns
      // require.
      pattern += u'\'' + format.mid(i, run).replace(u'\'', QStringLiteral("''")) + u'\'';
    }
    i += run;
  }
  return pattern;
}

// A single letter is enough, even inside literal text. formatCellText calls this only after the
// number cases.
bool isDatePattern(const QString& format) {
  for (const QChar c : format) {
    const QChar lower = c.toLower();
    if (lower == u'd' || lower == u'm' || lower == u'y' || lower == u'h' || lower == u'n' || lower == u's') return true;
  }
  return false;
}

// Names are matched without regard to case. nullopt means the format is not a named number format.
std::optional<QString> namedNumber(double value, const QString& format) {
  const QLocale locale = QLocale();
  const QString name = format.toLower();
  if (name == u"general number") return QString::number(value, 'g', 15);
  if (name == u"currency") return locale.toCurrencyString(value);
  if (name == u"fixed") return formatNumber(value, QStringLiteral("0.00"));
  if (name == u"standard") return formatNumber(value, QStringLiteral("#,##0.00"));
  if (name == u"percent") return formatNumber(value, QStringLiteral("0.00%"));
  if (name == u"scientific") return QString::number(value, 'E', 2);
  if (name == u"yes/no") return QString(value != 0 ? "Yes" : "No");
  if (name == u"true/false") return QString(value != 0 ? "True" : "False");
  if (name == u"on/off") return QString(value != 0 ? "On" : "Off");
  return std::nullopt;
}

std::optional<QString> namedDate(const QDateTime& when, const QString& format) {
  const QLocale locale = QLocale();
  const QString name = format.toLower();
  if (name == u"general date") {
    const QString date = locale.toString(when.date(), QLocale::ShortFormat);
    // General date leaves the time out when it is exactly midnight.
    return when.time() == QTime(0, 0) ? date : date + u' ' + locale.toString(when.time(), QLocale::LongFormat);
  }
  if (name == u"long date") return locale.toString(when.date(), QLocale::LongFormat);
  if (name == u"medium date") return locale.toString(when.date(), QStringLiteral("dd-MMM-yy"));
  if (name == u"short date") return locale.toString(when.date(), QLocale::ShortFormat);
  if (name == u"long time") return locale.toString(when.time(), QLocale::LongFormat);
  if (name == u"medium time") return locale.toString(when.time(), QStringLiteral("hh:mm AP"));
  if (name == u"short time") return locale.toString(when.time(), QStringLiteral("HH:mm"));
  return std::nullopt;
}

bool isNamedDate(const QString& format) {
  static const QStringList names = {"general date", "long date", "medium date", "short date",
                                    "long time",    "medium time", "short time"};
  return names.contains(format.toLower());
}

}  // namespace

QString formatCellText(const QString& text, const QString& format) {
  if (format.isEmpty()) return text;
  if (isNamedDate(format)) {
    const auto when = dateOf(text);
    return when ? namedDate(*when, format).value_or(text) : text;
  }
  // A numeric text under a date pattern such as "yyyy" skips both number branches and goes on to
  // the date attempt.
  if (const auto number = numberOf(text)) {
    if (const auto named = namedNumber(*number, format)) return *named;
    if (isNumberPattern(format)) return formatNumber(*number, format);
  } else if (namedNumber(0, format)) {
    return text;
  }
  if (isDatePattern(format)) {
    if (const auto when = dateOf(text)) return QLocale().toString(*when, qtDatePattern(format));
  }
  return text;
}

}  // namespace qm::indexer
