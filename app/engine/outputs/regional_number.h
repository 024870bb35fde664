// Number texts in the user's regional format: the numeric test of cell texts
// and the text form of numbers that CSV cells show.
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

// The shortest text that reads back as the same double, with the regional
// decimal symbol; whole numbers without a fraction ("3", "-0,25").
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
