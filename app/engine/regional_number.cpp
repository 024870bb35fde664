/*
 * Reads and writes numbers whose decimal symbol and thousands separator come from a
 * RegionalNumberFormat. readRegionalNumber trims blanks, then rebuilds the text as digits with "."
 * and "e" and hands it to std::from_chars, so the whole text must be one number.
 * regionalNumberText formats with std::to_chars and puts the decimal symbol in place of the point.
 */
#include "app/engine/regional_number.h"

#include <array>
#include <charconv>

namespace qm::engine {
namespace {

constexpr std::string_view kBlanks = " \t";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool startsWithAt(std::string_view text, std::size_t at, std::string_view part) {
  return !part.empty() && text.substr(at, part.size()) == part;
}

}  // namespace

std::string_view trimmedBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::optional<double> readRegionalNumber(std::string_view text, const RegionalNumberFormat& format) {
  // An empty decimal symbol means ".". A thousands separator equal to the decimal symbol is
  // ignored, so "1,5" with both set to "," reads 1.5.
  const std::string_view decimal = format.decimalSymbol.empty() ? "." : format.decimalSymbol;
  const std::string_view thousands =
      format.thousandSeparator == decimal ? std::string_view{} : format.thousandSeparator;
  text = trimmedBlanks(text);

  // Rebuilt in the form from_chars reads: digits, ".", "e".
  std::string plain;
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    if (text[at] == '-') plain += '-';
    ++at;
  }
  bool digits = false;
  while (at < text.size()) {
    if (isDigit(text[at])) {
      plain += text[at++];
      digits = true;
    } else if (digits && startsWithAt(text, at, thousands) && at + thousands.size() < text.size() &&
               isDigit(text[at + thousands.size()])) {
      at += thousands.size();
    } else {
      break;
    }
  }
  if (startsWithAt(text, at, decimal)) {
    plain += '.';
    at += decimal.size();
    while (at < text.size() && isDigit(text[at])) {
      plain += text[at++];
      digits = true;
    }
  }
  // A sign or a lone decimal symbol without any digit is no number.
  if (!digits) return std::nullopt;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    plain += 'e';
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) plain += text[at++];
    const std::size_t exponentStart = at;
    while (at < text.size() && isDigit(text[at])) plain += text[at++];
    // An "e" with no exponent digits rejects the whole text.
    if (at == exponentStart) return std::nullopt;
  }
  // Anything left over, such as a unit, rejects the number.
  if (at != text.size()) return std::nullopt;

  double value = 0;
  const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (error != std::errc() || end != plain.data() + plain.size()) return std::nullopt;
  return value;
}

std::string regionalNumberText(double value, std::string_view decimalSymbol) {
  std::array<char, 32> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  std::string text(digits.data(), end);
  if (decimalSymbol.empty() || decimalSymbol == ".") return text;
  if (const auto point = text.find('.'); point != std::string::npos) text.replace(point, 1, decimalSymbol);
  return text;
}

}  // namespace qm::engine
