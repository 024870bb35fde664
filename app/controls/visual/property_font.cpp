/*
 * Converts between PropertyFont, the saved form, and QFont, copying the family, point size and the
 * four style flags; a saved size of zero or less leaves the QFont's default size.
 */
#include "app/controls/visual/property_font.h"

namespace qm::controls {

QFont toQFont(const PropertyFont& font) {
  QFont result(QString::fromStdString(font.name));
  if (font.size > 0) result.setPointSizeF(font.size);
  result.setBold(font.bold);
  result.setItalic(font.italic);
  result.setUnderline(font.underline);
  result.setStrikeOut(font.strikethrough);
  return result;
}

PropertyFont fromQFont(const QFont& font) {
  return {font.family().toStdString(), font.pointSizeF(), font.bold(), font.italic(), font.underline(), font.strikeOut()};
}

}  // namespace qm::controls
