/*
 * Turns a list of "|"-separated description and pattern pairs into Qt name filters whose patterns
 * match any letter case.
 */
#include "app/controls/dialogs/file_filter.h"

namespace qm::controls {
namespace {

QString anyCase(const QString& pattern) {
  if (pattern == QStringLiteral("*.*")) return QStringLiteral("*");
  QString written;
  for (const QChar c : pattern) {
    // Letters with only one case stay as they are: "*.vbd" becomes "*.[vV][bB][dD]".
    if (c.isLetter() && c.toLower() != c.toUpper()) {
      written += u'[';
      written += c.toLower();
      written += c.toUpper();
      written += u']';
    } else {
      written += c;
    }
  }
  return written;
}

}  // namespace

QStringList nameFiltersOf(const QString& filter) {
  const QStringList parts = filter.split(u'|');
  QStringList filters;
  // Parts i and i + 1 are a description and its patterns: "Text|*.txt" gives "Text
  // (*.[tT][xX][tT])".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& pattern : parts[i + 1].split(u';', Qt::SkipEmptyParts)) patterns << anyCase(pattern.trimmed());
    filters << parts[i] + QStringLiteral(" (") + patterns.join(u' ') + u')';
  }
  return filters;
}

}  // namespace qm::controls
