#include "app/engine/outputs/regional_number.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/ascii_case.h"

namespace qm::engine {
namespace {

constexpr std::string_view kBlanks = " \t";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool startsWithAt(std::string_view text, std::size_t at, std::string_view part) {
  return !part.empty() && text.substr(at, part.size()) == part;
}

// Powers of ten a sample's decimals scale by, each an exact double.
constexpr std::array<double, 10> kPowersOfTen = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
// Below 10^15 a decimal's digits are the shortest that read back as its
// double: two such decimals of fewer digits lie further apart than a double's
// rounding step.
constexpr double kExactDigitsLimit = 1e15;

std::uint64_t powerOfTen(int exponent) {
  std::uint64_t power = 1;
  while (exponent-- > 0) power *= 10;
  return power;
}

// The `count` last digits of n at `out`, leading zeros included; returns their end.
char* writeDigits(char* out, std::uint64_t n, int count) {
  char* const end = out + count;
  for (char* at = end; at != out; n /= 10) *--at = static_cast<char>('0' + n % 10);
  return end;
}

int digitCount(std::uint64_t n) {
  int count = 1;
  while (n >= 10) {
    n /= 10;
    ++count;
  }
  return count;
}

// The text std::to_chars gives for a value that is a whole number of
// 10^-d (d below 10) with at most 15 digits, which the samples of integer
// channels scaled by their decimals always are, written without its shortest
// digit search; nullptr for any other value, or where to_chars would write
// the exponent form. Returns the end of the text written at `out`, which
// holds at least 32 characters.
char* shortDecimalText(double value, char* out) {
  if (!(std::abs(value) < kExactDigitsLimit) || value == 0) return nullptr;
  for (std::size_t d = 0; d < kPowersOfTen.size(); ++d) {
    const double scaled = value * kPowersOfTen[d];
    if (!(std::abs(scaled) < kExactDigitsLimit)) return nullptr;
    // Exact: |scaled| is far below 2^63.
    if (scaled != static_cast<double>(static_cast<std::int64_t>(scaled)) || scaled / kPowersOfTen[d] != value) continue;
    // value = digits x 10^exponent, the digits without trailing zeros.
    auto digits = static_cast<std::uint64_t>(std::abs(scaled));
    int exponent = -static_cast<int>(d);
    while (digits % 10 == 0) {
      digits /= 10;
      ++exponent;
    }
    const int length = digitCount(digits);
    // to_chars takes the shorter of the plain and the exponent form, the plain one on a tie.
    const int plainLength = exponent >= 0 ? length + exponent : (-exponent < length ? length + 1 : 2 - exponent);
    const int scientificExponent = length - 1 + exponent;
    const int exponentLength = std::abs(scientificExponent) < 100 ? 2 : 3;
    const int scientificLength = length + (length > 1 ? 1 : 0) + 2 + exponentLength;
    if (plainLength > scientificLength) return nullptr;

    if (value < 0) *out++ = '-';
    if (exponent >= 0) {
      out = writeDigits(out, digits, length);
      return std::fill_n(out, exponent, '0');
    }
    const int wholeDigits = length + exponent;
    if (wholeDigits > 0) {
      writeDigits(out, digits / powerOfTen(-exponent), wholeDigits);
      out[wholeDigits] = '.';
      return writeDigits(out + wholeDigits + 1, digits % powerOfTen(-exponent), -exponent);
    }
    *out++ = '0';
    *out++ = '.';
    out = std::fill_n(out, -wholeDigits, '0');
    return writeDigits(out, digits, length);
  }
  return nullptr;
}

}  // namespace

std::string_view trimmedBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string trimmedUpper(std::string_view text) { return platform::upperAsciiText(trimmedBlanks(text)); }

std::optional<double> readRegionalNumber(std::string_view text, const RegionalNumberFormat& format) {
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
  if (!digits) return std::nullopt;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    plain += 'e';
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) plain += text[at++];
    const std::size_t exponentStart = at;
    while (at < text.size() && isDigit(text[at])) plain += text[at++];
    if (at == exponentStart) return std::nullopt;
  }
  if (at != text.size()) return std::nullopt;

  double value = 0;
  const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (error != std::errc() || end != plain.data() + plain.size()) return std::nullopt;
  return value;
}

std::string regionalNumberText(double value, std::string_view decimalSymbol) {
  std::string text;
  appendRegionalNumber(value, decimalSymbol, text);
  return text;
}

void appendRegionalNumber(double value, std::string_view decimalSymbol, std::string& out) {
  std::array<char, 32> digits;
  char* end = shortDecimalText(value, digits.data());
  if (end == nullptr) end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  char* const point = std::find(digits.data(), end, '.');
  if (point != end && decimalSymbol.size() == 1) *point = decimalSymbol.front();
  if (point == end || decimalSymbol.size() <= 1) {
    out.append(digits.data(), end);
    return;
  }
  out.append(digits.data(), point);
  out += decimalSymbol;
  out.append(point + 1, end);
}

std::int32_t wholeNumber(std::string_view text) {
  text = trimmedBlanks(text);
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  const double whole = std::nearbyint(value);
  return static_cast<std::int32_t>(std::clamp<double>(whole, std::numeric_limits<std::int32_t>::min(),
                                                      std::numeric_limits<std::int32_t>::max()));
}

}  // namespace qm::engine
