/*
 * Formats one cell as a CSV field. Numbers are written with the regional decimal symbol. Text
 * cells keep a number text exactly as written and trim any other text. A field is quoted, with
 * inner quotes doubled, when it holds the separator, a quote or a line break, or when the list and
 * decimal separators are equal.
 */
#include "app/engine/csv_field.h"

#include <algorithm>

namespace qm::engine {
namespace {

constexpr char kQuote = '"';

bool needsQuotes(std::string_view body, std::string_view listSeparator) {
  // One pass over the body, with the usual one-character separator among the characters it looks for.
  const char separator = listSeparator.size() == 1 ? listSeparator.front() : kQuote;
  if (listSeparator.size() > 1 && body.find(listSeparator) != std::string_view::npos) return true;
  return std::any_of(body.begin(), body.end(),
                     [separator](char c) { return c == separator || c == kQuote || c == '\r' || c == '\n'; });
}

std::string quotedField(std::string_view body) {
  std::string field;
  field.reserve(body.size() + 2);
  field += kQuote;
  for (const char c : body) {
    // Doubling the inner quote turns a"b into "a""b".
    if (c == kQuote) field += kQuote;
    field += c;
  }
  field += kQuote;
  return field;
}

}  // namespace

std::string csvField(const CellValue& value, std::int32_t valueType, const CsvFormat& format) {
  if (const auto* number = std::get_if<double>(&value)) {
    std::string text = regionalNumberText(*number, format.regional.decimalSymbol);
    // With ',' as both separators, 1.5 becomes "1,5" unless the type is text.
    const bool quote = valueType != kValueText && format.listSeparator == format.decimalSeparator;
    if (quote || needsQuotes(text, format.listSeparator)) return quotedField(text);
    return text;
  }
  const std::string_view text = std::get<std::string_view>(value);
  std::string_view body;
  bool quote = false;
  // A text that does not read as a regional number is always quoted, so it is never taken for a
  // number.
  if (valueType == kValueText && !readRegionalNumber(text, format.regional)) {
    body = trimmedBlanks(text);
    quote = true;
  } else if (valueType == kValueText) {
    body = text;  // a number text stays as written, blanks and all
  } else {
    body = trimmedBlanks(text);
    quote = format.listSeparator == format.decimalSeparator;
  }
  if (quote || needsQuotes(body, format.listSeparator)) return quotedField(body);
  return std::string(body);
}

}  // namespace qm::engine
