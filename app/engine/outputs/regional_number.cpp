#include "app/engine/outputs/regional_number.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/text/ascii_case.h"

namespace qm::engine {
namespace {

constexpr std::string_view kBlanks = " \t";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool startsWithAt(std::string_view text, std::size_t at, std::string_view part) {
  return !part.empty() && text.substr(at, part.size()) == part;
}

// Powers of ten a sample's decimals scale by, each an exact double.
constexpr std::array<double, 10> kPowersOfTen = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
// Number texts show at most this many significant digits, as many after the
// separator, and write values from 10^15 on with an exponent.
constexpr int kSignificantDigits = 15;
constexpr int kLargestPlainExponent = kSignificantDigits - 1;
constexpr double kPlainLimit = 1e15;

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

// The decimal digits `digits` (no trailing zeros) times 10^exponent, written
// positionally with "." at `out`; returns the end of the text.
char* writePositional(char* out, std::string_view digits, int exponent) {
  const int length = static_cast<int>(digits.size());
  const int wholeDigits = length + exponent;
  if (wholeDigits <= 0) {
    *out++ = '0';
    *out++ = '.';
    out = std::fill_n(out, -wholeDigits, '0');
    return std::copy(digits.begin(), digits.end(), out);
  }
  if (exponent >= 0) {
    out = std::copy(digits.begin(), digits.end(), out);
    return std::fill_n(out, exponent, '0');
  }
  out = std::copy_n(digits.begin(), wholeDigits, out);
  *out++ = '.';
  return std::copy(digits.begin() + wholeDigits, digits.end(), out);
}

// The text of a value that is a whole number of 10^-d (d below 10) with at
// most 15 digits, which the samples of integer channels scaled by their
// decimals always are: those digits, positionally. Such a decimal is the one
// the value rounds to at 15 significant digits, so no digit search is needed.
// nullptr for any other value. Returns the end of the text written at `out`,
// which holds at least 32 characters.
char* scaledDecimalText(double value, char* out) {
  if (!(std::abs(value) < kPlainLimit) || value == 0) return nullptr;
  for (std::size_t d = 0; d < kPowersOfTen.size(); ++d) {
    const double scaled = value * kPowersOfTen[d];
    if (!(std::abs(scaled) < kPlainLimit)) return nullptr;
    // Exact: |scaled| is far below 2^63.
    if (scaled != static_cast<double>(static_cast<std::int64_t>(scaled)) || scaled / kPowersOfTen[d] != value) continue;
    auto digits = static_cast<std::uint64_t>(std::abs(scaled));
    if (value < 0) *out++ = '-';
    if (d == 0) return writeDigits(out, digits, digitCount(digits));
    const auto power = powerOfTen(static_cast<int>(d));
    const std::uint64_t whole = digits / power;
    std::uint64_t fraction = digits % power;
    int fractionDigits = static_cast<int>(d);
    while (fraction % 10 == 0) {
      fraction /= 10;
      --fractionDigits;
    }
    out = writeDigits(out, whole, digitCount(whole));
    *out++ = '.';
    return writeDigits(out, fraction, fractionDigits);
  }
  return nullptr;
}

// Any other finite value rounded to 15 significant digits: positionally when
// it stays below 10^15 with at most 15 digits after the separator, else as
// mantissa, "E", sign and at least two exponent digits. Writes "." as the
// separator; returns the end of the text at `out`, which holds at least 32
// characters.
char* roundedText(double value, char* out) {
  if (value == 0) {
    *out++ = '0';
    return out;
  }
  // d.dddddddddddddde±x, correctly rounded.
  char scientific[32];
  char* const begin = scientific;
  const char* const end =
      std::to_chars(begin, begin + sizeof scientific, std::abs(value), std::chars_format::scientific,
                    kSignificantDigits - 1)
          .ptr;
  const char* const e = std::find(static_cast<const char*>(begin), end, 'e');
  int exponent = 0;
  std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), end, exponent);
  char digits[kSignificantDigits];
  char* digitsEnd = std::copy_if(static_cast<const char*>(begin), e, digits, [](char c) { return c != '.'; });
  while (digitsEnd - digits > 1 && digitsEnd[-1] == '0') --digitsEnd;
  const std::string_view kept(digits, static_cast<std::size_t>(digitsEnd - digits));

  if (value < 0) *out++ = '-';
  const int length = static_cast<int>(kept.size());
  const int lastExponent = exponent - length + 1;  // the power of ten of the last digit
  if (exponent <= kLargestPlainExponent && -lastExponent <= kSignificantDigits) {
    return writePositional(out, kept, lastExponent);
  }
  *out++ = kept.front();
  if (length > 1) {
    *out++ = '.';
    out = std::copy(kept.begin() + 1, kept.end(), out);
  }
  *out++ = 'E';
  *out++ = exponent < 0 ? '-' : '+';
  const auto magnitude = static_cast<std::uint64_t>(std::abs(exponent));
  return writeDigits(out, magnitude, std::max(2, digitCount(magnitude)));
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
  char* end = scaledDecimalText(value, digits.data());
  if (end == nullptr) {
    // Infinities and NaN keep the forms std::to_chars gives them ("inf", "-inf", "nan").
    end = std::isfinite(value) ? roundedText(value, digits.data())
                               : std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  }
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
