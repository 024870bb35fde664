/*
 * Reads numbers and flags out of option-file text. numberLength measures how far a leading decimal
 * number runs: an optional sign, digits, an optional fraction and an optional exponent. parsed
 * converts that slice with std::from_chars. optionNumber and leadingNumber skip the blanks before
 * the number and parse the slice, and leadingNumber first tries its own digit loop for &H and &O
 * prefixes. optionFlag trims both ends, accepts True or False, and otherwise needs the whole text
 * to be a number; no function keeps any state.
 */
#include "app/services/options/option_values.h"

#include <charconv>
#include <string>

#include "platform/text/ascii_case.h"

namespace qm::services {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Returns the index just past the run of digits that starts at `at`, or `at` itself when there is
// no digit there.
std::size_t digitsFrom(std::string_view text, std::size_t at) {
  while (at < text.size() && isDigit(text[at])) ++at;
  return at;
}

// Length of the number at the start of the text, 0 when there is none.
std::size_t numberLength(std::string_view text) {
  std::size_t at = 0;
  // Only one side of the point needs digits: "-.5" skips the sign, finds no integer digits, and
  // its fraction "5" gives a length of 3.
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  const std::size_t integerStart = at;
  at = digitsFrom(text, at);
  bool digits = at > integerStart;
  if (at < text.size() && text[at] == '.') {
    const std::size_t fractionEnd = digitsFrom(text, at + 1);
    digits = digits || fractionEnd > at + 1;
    at = fractionEnd;
  }
  // A bare sign or point, such as "-" or ".", gives length 0, so an empty slice is parsed and the
  // result is 0.
  if (!digits) return 0;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    std::size_t exponent = at + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    const std::size_t exponentEnd = digitsFrom(text, exponent);
    // An exponent counts only when it has a digit: "2e" keeps length 1, so the number is 2, while
    // "1e3" takes all 3 characters.
    if (exponentEnd > exponent) at = exponentEnd;
  }
  return at;
}

std::string_view withoutBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

double parsed(std::string_view number) {
  // from_chars takes no "+" sign.
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  // An empty slice or a conversion error, including a value out of range, gives 0.
  return error == std::errc() ? value : 0;
}

}  // namespace

double optionNumber(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  // Only spaces and tabs are skipped here; leadingNumber also skips line feeds.
  if (first == std::string_view::npos) return 0;
  text.remove_prefix(first);
  return parsed(text.substr(0, numberLength(text)));
}

double leadingNumber(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\n");
  if (first == std::string_view::npos) return 0;
  text.remove_prefix(first);
  constexpr int kHexadecimal = 16;
  constexpr int kOctal = 8;
  if (text.size() >= 2 && text[0] == '&') {
    const char prefix = text[1];
    // Any other letter after '&' falls through to the decimal reading, which finds no number
    // there: "&X1" gives 0.
    const int base = (prefix == 'H' || prefix == 'h') ? kHexadecimal : (prefix == 'O' || prefix == 'o') ? kOctal : 0;
    if (base != 0) {
      double value = 0;
      for (const char c : text.substr(2)) {
        // Starting at `base` makes every non-digit end the loop. The letters a-f also stop octal,
        // and so does '9' (9 >= 8), so "&O19" gives 1 while "&HFF" gives 15*16+15 = 255.
        int digit = base;
        if (isDigit(c)) digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit >= base) break;
        value = value * base + digit;
      }
      // "&H" with no digits after it gives 0.
      return value;
    }
  }
  return parsed(text.substr(0, numberLength(text)));
}

std::optional<bool> optionFlag(std::string_view text) {
  text = withoutBlanks(text);
  if (platform::equalsIgnoringCase(text, "True")) return true;
  if (platform::equalsIgnoringCase(text, "False")) return false;
  // The whole trimmed text has to be the number, so "1x" and an empty text give nothing.
  if (text.empty() || numberLength(text) != text.size()) return std::nullopt;
  // Any value other than zero is true ("-1", "2.5"); " 0.0 " is false.
  return parsed(text) != 0;
}

}  // namespace qm::services
