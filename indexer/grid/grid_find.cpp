/*
 * Finds the first row whose cell in one column passes a search mode. FindItem scans rows 0 to
 * LastItem and upper-cases both sides with the system locale unless matchCase is set. like is a
 * wildcard matcher with ?, #, bracket lists and *, and it backtracks only to the most recent *.
 */
#include "indexer/grid/grid_find.h"

#include <QLocale>
#include <QStringView>

namespace qm::indexer {
namespace {

// Whether `c` is in the list of a bracket pattern, `list` being the text
// between "[" (after any "!") and "]".
bool inList(QChar c, QStringView list) {
  for (qsizetype i = 0; i < list.size(); ++i) {
    // "x-y" counts as a range only when a character follows the dash, so a dash at the end of the
    // list is literal: "[a-]" matches "a" or "-".
    if (i + 2 < list.size() && list[i + 1] == u'-') {
      if (c >= list[i] && c <= list[i + 2]) return true;
      i += 2;
    } else if (c == list[i]) {
      return true;
    }
  }
  return false;
}

// Matches one pattern element at `p` against `c`; sets `next` past the element.
bool matchesOne(QStringView pattern, qsizetype p, QChar c, qsizetype& next) {
  const QChar element = pattern[p];
  next = p + 1;
  if (element == u'?') return true;
  if (element == u'#') return c >= u'0' && c <= u'9';
  // A "[" without a closing "]" is matched as a literal "[".
  if (element == u'[') {
    const qsizetype close = pattern.indexOf(u']', p + 1);
    if (close >= 0) {
      next = close + 1;
      QStringView list = pattern.mid(p + 1, close - p - 1);
      const bool negated = list.startsWith(u'!');
      if (negated) list = list.mid(1);
      return inList(c, list) != negated;
    }
  }
  return c == element;
}

// Pattern matching with "*" as any run; backtracks to the last "*" only.
bool like(QStringView text, QStringView pattern) {
  qsizetype t = 0;
  qsizetype p = 0;
  qsizetype starPattern = -1;
  qsizetype starText = 0;
  while (t < text.size()) {
    qsizetype next = 0;
    // After a mismatch the last * takes one more character. For "abcb" against "*b", the first "b"
    // matches, "c" fails, and the * then also covers "bc" so the final "b" matches.
    if (p < pattern.size() && pattern[p] == u'*') {
      starPattern = ++p;
      starText = t;
    } else if (p < pattern.size() && matchesOne(pattern, p, text[t], next)) {
      p = next;
      ++t;
    } else if (starPattern >= 0) {
      p = starPattern;
      t = ++starText;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

bool passes(const QString& text, const QString& search, int mode) {
  switch (mode) {
    case FindExact:
      return text == search;
    case FindAtOrAfter:
      return text >= search;
    case FindLike:
      // The added * makes the search a prefix pattern.
      return like(text, QString(search + u'*'));
    case FindTypeAhead:
      // search[0] exists because FindItem rejects an empty search text. Comparisons are by UTF-16
      // code units.
      return !text.isEmpty() && text[0] == search[0] && text >= search;
    default:
      return false;
  }
}

}  // namespace

int FindItem(const GridModel& model, const QString& searchText, int column, int mode, bool matchCase) {
  if (searchText.isEmpty() || column < 0) return -1;
  const QLocale locale = QLocale::system();
  const QString search = matchCase ? searchText : locale.toUpper(searchText);
  for (int row = 0; row <= model.LastItem(); ++row) {
    const QString& text = model.cellAt(row, column).Text;
    if (passes(matchCase ? text : locale.toUpper(text), search, mode)) return row;
  }
  return -1;
}

}  // namespace qm::indexer
