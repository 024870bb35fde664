/*
 * Rounds a double half away from zero on its shortest decimal text instead of in binary
 * arithmetic: the magnitude is written in scientific form, its digits are cut after the wanted
 * place, a carry runs through trailing nines, and the digit string is read back with the sign
 * restored.
 */
#include "app/services/helpers/decimal_round.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace qm::services {
namespace {

constexpr int kLargestDecimals = 28;
// The largest magnitude of a 96-bit scaled decimal number.
constexpr double kDecimalRange = 79228162514264337593543950335.0;

}  // namespace

double fkt_round(double value, std::int16_t decimals) {
  if (decimals < -kLargestDecimals || decimals > kLargestDecimals || !std::isfinite(value) || value == 0) {
    return value;
  }
  const double magnitude = std::fabs(value);
  if (magnitude >= kDecimalRange || magnitude * std::pow(10.0, decimals) >= kDecimalRange) return value;

  // The shortest text that reads back as the value, as d.ddddde±x.
  char text[64];
  const auto written = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific);
  const std::string scientific(text, written.ptr);
  const auto exponentAt = scientific.find('e');
  std::string digits = scientific.substr(0, exponentAt);
  if (digits.size() > 1) digits.erase(1, 1);  // the point
  int exponent = std::stoi(scientific.substr(exponentAt + 1));

  // Digit i stands for 10^(exponent - i); keep those down to 10^-decimals.
  const int keep = exponent + decimals + 1;
  // keep is how many leading digits survive; 2.345 (digits 2345, exponent 0) to 2 decimals gives
  // keep 3, and digit '5' rounds up to 235e-2, while 123.456 to 5 decimals gives keep 8, so
  // nothing is cut.
  if (keep >= static_cast<int>(digits.size())) return value;
  if (keep < 0) return 0.0;
  const bool up = digits[static_cast<std::size_t>(keep)] >= '5';
  std::string kept = digits.substr(0, static_cast<std::size_t>(keep));
  if (up) {
    int i = keep - 1;
    for (; i >= 0 && kept[static_cast<std::size_t>(i)] == '9'; --i) kept[static_cast<std::size_t>(i)] = '0';
    if (i >= 0) {
      ++kept[static_cast<std::size_t>(i)];
    } else {
      // Only nines were kept: 9.995 to 2 decimals turns 999 into 000, and the leading 1 with
      // exponent 1 gives 1000e-2, that is 10.
      kept.insert(kept.begin(), '1');
      ++exponent;
    }
  }
  if (kept.empty()) return 0.0;
  const std::string rounded = kept + "e" + std::to_string(exponent - static_cast<int>(kept.size()) + 1);
  double result = 0;
  std::from_chars(rounded.data(), rounded.data() + rounded.size(), result);
  return value < 0 ? -result : result;
}

}  // namespace qm::services
