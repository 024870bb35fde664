/*
 * Tests a number text for a fraction as a four-decimal currency amount: the text is reduced to
 * digits and signs and written back, thousand separators are dropped and the regional decimal
 * symbol becomes a point so std::from_chars can read it, then the value is rounded to four
 * decimals.
 */
#include "app/services/helpers/number_text.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string_view>

namespace qm::services {
namespace {

constexpr std::string_view kNumberSigns = "-+.,";
constexpr double kCurrencyScale = 10000;  // currency amounts keep four decimals
constexpr double kCurrencyLargest = 922337203685477.5807;

std::string withoutAll(const std::string& text, const std::string& part) {
  // An empty part would match at every position without advancing i, so the text is returned as it
  // is.
  if (part.empty()) return text;
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, part.size(), part) == 0) {
      i += part.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

}  // namespace

bool fkt_hasfraction(std::string& text, const std::string& decimalSymbol, const std::string& thousandSeparator) {
  std::string kept;
  for (const char c : text) {
    if ((c >= '0' && c <= '9') || kNumberSigns.find(c) != std::string_view::npos) kept += c;
  }
  text = kept;

  std::string number;
  const std::string grouped = thousandSeparator == decimalSymbol ? kept : withoutAll(kept, thousandSeparator);
  for (std::size_t i = 0; i < grouped.size();) {
    if (!decimalSymbol.empty() && grouped.compare(i, decimalSymbol.size(), decimalSymbol) == 0) {
      number += '.';
      i += decimalSymbol.size();
    } else {
      number += grouped[i++];
    }
  }
  // std::from_chars takes a leading minus but no plus.
  if (number.starts_with('+')) number.erase(0, 1);

  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (number.empty() || error != std::errc() || end != number.data() + number.size()) {
    throw std::invalid_argument("type mismatch: \"" + text + "\" is no number");
  }
  if (std::fabs(value) > kCurrencyLargest) throw std::out_of_range("overflow: \"" + text + "\"");
  // Rounding to four decimals comes first: 2.00001 times 10000 is 20000.1, which rounds to 20000,
  // so no fraction remains.
  const double amount = std::nearbyint(value * kCurrencyScale) / kCurrencyScale;
  return amount - std::trunc(amount) != 0;
}

}  // namespace qm::services
