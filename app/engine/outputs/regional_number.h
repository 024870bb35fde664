// Number texts in the user's regional format: the numeric test of cell texts
// and the one text form of numbers in every output.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm::engine {

struct RegionalNumberFormat {
  std::string_view decimalSymbol;      // "." when empty
  std::string_view thousandSeparator;  // none when empty or equal to the decimal symbol
};

// The value of a text that reads as a number: blanks around it, an optional
// sign, digits with the thousand separator between them, the decimal symbol
// and an exponent ("1.234,5", " -12 ", "3E-2"). Nothing for any other text,
// the empty one included.
std::optional<double> readRegionalNumber(std::string_view text, const RegionalNumberFormat& format);

// The text form of a number in outputs, with the regional decimal symbol:
// whole numbers below 10^15 in plain digits ("-2000000"); any other value
// rounded to 15 significant digits without trailing zeros, positionally
// while below 10^15 with at most 15 digits after the separator ("-0,25",
// "0,000001"), else as mantissa, "E", sign and at least two exponent digits
// ("2,4396010479468E-12", "1E+15"). Infinities and NaN read "inf", "-inf",
// "nan".
std::string regionalNumberText(double value, std::string_view decimalSymbol);
// The same text appended to `out`, for writers that build a line in place.
void appendRegionalNumber(double value, std::string_view decimalSymbol, std::string& out);

// The whole number an option text begins with, rounded half to even (0 for
// none).
std::int32_t wholeNumber(std::string_view text);

// The text without leading and trailing blanks.
std::string_view trimmedBlanks(std::string_view text);
// The same in capitals.
std::string trimmedUpper(std::string_view text);

}  // namespace qm::engine
