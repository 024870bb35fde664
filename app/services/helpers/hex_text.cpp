/*
 * Converts between bytes and upper-case hexadecimal text: encoding looks up each byte's high and
 * low four bits in a digit table, and decoding reads the digits in pairs through digitValue, which
 * accepts both letter cases.
 */
#include "app/services/helpers/hex_text.h"

#include <optional>

namespace qm::services {
namespace {

std::optional<unsigned> digitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  return std::nullopt;
}

}  // namespace

std::string fkt_strtohex(const std::string& text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0F];
  }
  return hex;
}

std::string fkt_hextostr(const std::string& hex) {
  std::string text;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    unsigned code = 0;
    for (std::size_t j = i; j < i + 2 && j < hex.size(); ++j) {
      const auto digit = digitValue(hex[j]);
      // One bad digit discards every byte already decoded, so "41G2" gives an empty text.
      if (!digit) return {};
      code = code * 16 + *digit;
    }
    text += static_cast<char>(code);
  }
  return text;
}

}  // namespace qm::services
