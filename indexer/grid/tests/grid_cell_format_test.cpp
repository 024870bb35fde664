// Column formats applied to cell texts.
#include "indexer/grid/grid_cell_format.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>

namespace qm::indexer {
namespace {

// Checks formatCellText on numeric patterns (grouping, percent, zero padding, literal suffixes),
// on named formats such as Fixed, Yes/No and On/Off, and on date patterns. Non-numeric, non-date
// and empty texts are expected back unchanged.
TEST(GridCellFormat, NumberPatternsAndNames) {
  // The C locale fixes the group separator as a comma and the decimal separator as a point, so the
  // expected strings do not depend on the machine.
  QLocale::setDefault(QLocale::c());
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"1234.5", "#,##0.00", "1,234.50"}, {"0.5", "#.00", ".50"},    {"0.256", "0%", "26%"},
      {"7", "000", "007"},                {"-2.5", "0.0 KB", "-2.5 KB"}, {"1.25", "0.#", "1.3"},
      {"3", "Fixed", "3.00"},             {"0", "Yes/No", "No"},     {"12", "On/Off", "On"},
      {"big", "0.00", "big"},             {"12", "@@@", "12"},       {"", "0.00", ""},
  };
  for (const auto& [text, format, expected] : cases) {
    EXPECT_EQ(QString(expected), formatCellText(text, format)) << text << " " << format;
  }
}

TEST(GridCellFormat, DatePatterns) {
  const QLocale locale;
  const QDateTime when(QDate(2026, 11, 3), QTime(14, 5));
  // The input is built with the default locale's short date and time formats, so the parser sees
  // text in the form that locale writes.
  const QString text = locale.toString(when.date(), QLocale::ShortFormat) + ' ' +
                       locale.toString(when.time(), locale.timeFormat(QLocale::ShortFormat));
  EXPECT_EQ("03.11.2026", formatCellText(text, "dd.mm.yyyy"));
  EXPECT_EQ("14:05", formatCellText(text, "hh:nn"));
  EXPECT_EQ("14:05", formatCellText(text, "hh:mm"));
  EXPECT_EQ(locale.toString(when.date(), QLocale::LongFormat), formatCellText(text, "Long Date"));
  // Text that does not read as a date comes back as it was.
  EXPECT_EQ("no date", formatCellText("no date", "dd.mm.yyyy"));
}

}  // namespace
}  // namespace qm::indexer
