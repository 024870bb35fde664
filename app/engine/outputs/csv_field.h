// The text one cell becomes in a CSV line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/engine/outputs/excel_file.h"
#include "app/engine/outputs/regional_number.h"

namespace qm::engine {

// Value types of the cells the converters write.
inline constexpr std::int32_t kValueText = 0;
inline constexpr std::int32_t kValueInteger = 1;
inline constexpr std::int32_t kValueNumber = 4;
inline constexpr std::int32_t kValueDate = 12;

struct CsvFormat {
  std::string listSeparator;     // [userdefined] listseparator
  std::string decimalSeparator;  // [userdefined] decseparator: decides only the quoting of numbers
  // The regional format: the numeric test of texts and the digits of numbers.
  std::string decimalSymbol;
  std::string thousandSeparator;
};

// Appends the field of each cell to the line being built, in one format for
// a whole CSV output.
//
// A text (type 0) that does not read as a number: trimmed, in double quotes;
// one that does: as it stands. Any other type: the value's text trimmed,
// quoted only when the list and decimal separators are the same. Beyond
// that, a field that holds the list separator, a double quote, CR or LF is
// quoted with its inner quotes doubled, so no value can shift the columns.
class CsvFields {
 public:
  // The format of the next output; forgets the texts of the last one.
  void setFormat(CsvFormat format);
  const CsvFormat& format() const { return format_; }

  // Appends the field of `value` written at `column` to `line`. A column's
  // type-0 text is tested as a number only when it differs from the text
  // before it in that column: dates repeat for a whole day of rows.
  void append(std::string& line, std::int32_t column, const CellValue& value, std::int32_t valueType);

 private:
  struct LastText {
    std::string text;
    std::string field;
    bool known = false;
  };

  void appendText(std::string& line, std::string_view text, std::int32_t valueType) const;
  void appendNumber(std::string& line, double value, std::int32_t valueType) const;
  // Quotes line[start..] when it must be, or when `quote` says so.
  void finishField(std::string& line, std::size_t start, bool quote) const;

  CsvFormat format_;
  bool numbersQuoted_ = false;  // the list and decimal separators are the same
  bool numberTextsMayNeedQuotes_ = false;
  std::vector<LastText> lastTexts_;  // by column
};

}  // namespace qm::engine
