#include "app/engine/outputs/csv_field.h"

#include <algorithm>

namespace qm::engine {
namespace {

constexpr char kQuote = '"';
// Columns whose last text is kept; texts further right are tested each time.
constexpr std::int32_t kRememberedColumns = 1024;

bool needsQuotes(std::string_view body, std::string_view listSeparator) {
  // One pass over the body, with the usual one-character separator among the characters it looks for.
  const char separator = listSeparator.size() == 1 ? listSeparator.front() : kQuote;
  if (listSeparator.size() > 1 && body.find(listSeparator) != std::string_view::npos) return true;
  return std::any_of(body.begin(), body.end(),
                     [separator](char c) { return c == separator || c == kQuote || c == '\r' || c == '\n'; });
}

// Whether the text of a number can ever hold the list separator, a quote, CR
// or LF: only through a decimal symbol or a separator made of its characters.
bool numberTextsMayNeedQuotes(const CsvFormat& format) {
  constexpr std::string_view kNumberCharacters = "0123456789.+-Einfa";  // what regionalNumberText writes
  if (format.decimalSymbol.find_first_of("\"\r\n") != std::string::npos) return true;
  const auto inNumberText = [&](char c) {
    return kNumberCharacters.find(c) != std::string_view::npos || format.decimalSymbol.find(c) != std::string::npos;
  };
  return !format.listSeparator.empty() &&
         std::all_of(format.listSeparator.begin(), format.listSeparator.end(), inNumberText);
}

// Wraps line[start..] in double quotes, its inner quotes doubled, in place.
void quoteTail(std::string& line, std::size_t start) {
  const auto inner = static_cast<std::size_t>(
      std::count(line.begin() + static_cast<std::ptrdiff_t>(start), line.end(), kQuote));
  std::size_t from = line.size();
  line.resize(from + inner + 2);
  // From the back, so that no character is overwritten before it has moved.
  std::size_t to = line.size();
  line[--to] = kQuote;
  while (from > start) {
    const char c = line[--from];
    line[--to] = c;
    if (c == kQuote) line[--to] = kQuote;
  }
  line[--to] = kQuote;
}

}  // namespace

void CsvFields::setFormat(CsvFormat format) {
  format_ = std::move(format);
  numbersQuoted_ = format_.listSeparator == format_.decimalSeparator;
  numberTextsMayNeedQuotes_ = numberTextsMayNeedQuotes(format_);
  for (auto& last : lastTexts_) last.known = false;
}

void CsvFields::append(std::string& line, std::int32_t column, const CellValue& value, std::int32_t valueType) {
  if (const auto* number = std::get_if<double>(&value)) {
    appendNumber(line, *number, valueType);
    return;
  }
  const std::string_view text = std::get<std::string_view>(value);
  if (valueType != kValueText || column < 1 || column > kRememberedColumns) {
    appendText(line, text, valueType);
    return;
  }
  const auto at = static_cast<std::size_t>(column);
  if (lastTexts_.size() <= at) lastTexts_.resize(at + 1);
  LastText& last = lastTexts_[at];
  if (last.known && last.text == text) {
    line += last.field;
    return;
  }
  const std::size_t start = line.size();
  appendText(line, text, valueType);
  last.text.assign(text);
  last.field.assign(line, start);
  last.known = true;
}

void CsvFields::appendText(std::string& line, std::string_view text, std::int32_t valueType) const {
  const std::size_t start = line.size();
  if (valueType != kValueText) {
    line += trimmedBlanks(text);
    finishField(line, start, numbersQuoted_);
  } else if (readRegionalNumber(text, {format_.decimalSymbol, format_.thousandSeparator})) {
    line += text;  // a number text stays as written, blanks and all
    finishField(line, start, false);
  } else {
    line += trimmedBlanks(text);
    finishField(line, start, true);
  }
}

void CsvFields::appendNumber(std::string& line, double value, std::int32_t valueType) const {
  const std::size_t start = line.size();
  appendRegionalNumber(value, format_.decimalSymbol, line);
  const bool quote = valueType != kValueText && numbersQuoted_;
  if (quote || numberTextsMayNeedQuotes_) finishField(line, start, quote);
}

void CsvFields::finishField(std::string& line, std::size_t start, bool quote) const {
  if (quote || needsQuotes(std::string_view(line).substr(start), format_.listSeparator)) quoteTail(line, start);
}

}  // namespace qm::engine
