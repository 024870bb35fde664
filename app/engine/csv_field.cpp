#include "app/engine/csv_field.h"

namespace qm::engine {
namespace {

constexpr char kQuote = '"';

bool needsQuotes(std::string_view body, std::string_view listSeparator) {
  if (!listSeparator.empty() && body.find(listSeparator) != std::string_view::npos) return true;
  return body.find_first_of("\"\r\n") != std::string_view::npos;
}

std::string quoted(std::string_view body) {
  std::string field;
  field.reserve(body.size() + 2);
  field += kQuote;
  for (const char c : body) {
    if (c == kQuote) field += kQuote;
    field += c;
  }
  field += kQuote;
  return field;
}

}  // namespace

std::string csvField(const CellValue& value, std::int32_t valueType, const CsvFormat& format) {
  std::string numberText;
  std::string_view body;
  bool quote = false;
  if (const auto* text = std::get_if<std::string_view>(&value)) {
    if (valueType == kValueText && !readRegionalNumber(*text, format.regional)) {
      body = trimmedBlanks(*text);
      quote = true;
    } else if (valueType == kValueText) {
      body = *text;  // a number text stays as written, blanks and all
    } else {
      body = trimmedBlanks(*text);
    }
  } else {
    numberText = regionalNumberText(std::get<double>(value), format.regional.decimalSymbol);
    body = numberText;
  }
  if (valueType != kValueText) quote = format.listSeparator == format.decimalSeparator;
  if (quote || needsQuotes(body, format.listSeparator)) return quoted(body);
  return std::string(body);
}

}  // namespace qm::engine
