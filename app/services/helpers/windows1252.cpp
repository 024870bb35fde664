#include "app/services/helpers/windows1252.h"

#include <cstdint>

namespace qm::services {
namespace {

constexpr char kReplacement = '?';

// The code points of the bytes 0x80 to 0x9F; 0 where the code page has none.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char encode(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] == c) return static_cast<char>(0x80 + i);
  }
  return kReplacement;
}

constexpr char32_t kMalformed = 0xFFFFFFFF;

// Decodes one character at `pos` and advances past it. A malformed sequence
// (overlong form, surrogate, beyond U+10FFFF, cut short) gives kMalformed and
// is passed over as far as it was well-formed, so it yields one "?".

char32_t decode(std::string_view s, std::size_t& pos) {
  const auto lead = static_cast<std::uint8_t>(s[pos++]);
  if (lead < 0x80) return lead;
  int length = 0;
  char32_t c = 0;
  std::uint8_t low = 0x80;   // allowed range of the second byte
  std::uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
  } else {
    return kMalformed;
  }
  for (int i = 1; i < length; ++i) {
    if (pos >= s.size()) return kMalformed;
    const auto next = static_cast<std::uint8_t>(s[pos]);
    if (next < low || next > high) return kMalformed;
    low = 0x80;
    high = 0xBF;
    c = (c << 6) | (next & 0x3F);
    ++pos;
  }
  return c;
}

}  // namespace

std::string toWindows1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const char32_t c = decode(utf8, pos);
    out.push_back(c == kMalformed ? kReplacement : encode(c));
  }
  return out;
}

}  // namespace qm::services
