/*
 * Writes chosen bytes of a text as %XX escapes and reads such escapes back. The caller's predicate
 * decides which bytes percentEscaped writes out, and percentUnescaped undoes every escape it
 * meets.
 */
#include "platform/text/percent_escapes.h"

#include <charconv>

namespace qm::platform {

std::string percentEscaped(std::string_view text, const std::function<bool(unsigned char)>& escape) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (escape(byte)) {
      out += '%';
      // The high nibble comes first: byte 0xE9 becomes "%E9" (0xE9 >> 4 is 14, so 'E'; 0xE9 & 0x0F
      // is 9).
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> percentUnescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    unsigned value = 0;
    if (text.size() - i < 3) return std::nullopt;
    const auto [end, error] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
    // Both characters must be hex digits; from_chars also accepts lower case, so "%2f" reads as
    // 0x2F.
    if (error != std::errc() || end != text.data() + i + 3) return std::nullopt;
    out += static_cast<char>(value);
    i += 2;
  }
  return out;
}

}  // namespace qm::platform
