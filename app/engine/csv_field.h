// The text one cell becomes in a CSV line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/engine/excel_file.h"
#include "app/engine/regional_number.h"

namespace qm::engine {

// Value types of the cells the converters write.
inline constexpr std::int32_t kValueText = 0;
inline constexpr std::int32_t kValueInteger = 1;
inline constexpr std::int32_t kValueNumber = 4;
inline constexpr std::int32_t kValueDate = 12;

struct CsvFormat {
  std::string_view listSeparator;     // [userdefined] listseparator
  std::string_view decimalSeparator;  // [userdefined] decseparator: decides only the quoting of numbers
  RegionalNumberFormat regional;      // the numeric test of texts and the digits of numbers
};

// A text (type 0) that does not read as a number: trimmed, in double quotes;
// one that does: as it stands. Any other type: the value's text trimmed,
// quoted only when the list and decimal separators are the same. Beyond
// that, a field that holds the list separator, a double quote, CR or LF is
// quoted with its inner quotes doubled, so no value can shift the columns.
std::string csvField(const CellValue& value, std::int32_t valueType, const CsvFormat& format);

}  // namespace qm::engine
