/*
 * Turns a colour text into an OleColor. The text is first matched against a table of names in any
 * letter case, covering fixed colours and system colours by index. Failing that, "$" introduces
 * hexadecimal digits; otherwise the whole text must be decimal. number() does both parses with
 * std::from_chars and accepts a value only when every character is used and the result fits in
 * 0xFFFFFF. Any other text gives nothing.
 */
#include "launcher/color_text.h"

#include <array>
#include <charconv>
#include <cstdint>

#include "platform/text/ascii_case.h"

namespace qm::launchet {
namespace {

using controls::OleColor;

struct NamedColor {
  std::string_view name;
  OleColor color;
};

// Numbers must leave the top byte zero, so 0xFFFFFF is the largest accepted.
constexpr std::uint32_t kLargestColor = 0xFFFFFF;

constexpr OleColor system(std::uint32_t index) { return OleColor::systemColor(index); }

// The values are 0xBBGGRR, so clRed is 0x0000FF and clBlue is 0xFF0000. Lookup takes the first
// name that matches.
constexpr std::array<NamedColor, 45> kNamedColors{{
    {"clBlack", OleColor(0x000000)},
    {"clMaroon", OleColor(0x000080)},
    {"clGreen", OleColor(0x008000)},
    {"clOlive", OleColor(0x008080)},
    {"clNavy", OleColor(0x800000)},
    {"clPurple", OleColor(0x800080)},
    {"clTeal", OleColor(0x808000)},
    {"clGray", OleColor(0x808080)},
    {"clSilver", OleColor(0xC0C0C0)},
    {"clRed", OleColor(0x0000FF)},
    {"clLime", OleColor(0x00FF00)},
    {"clYellow", OleColor(0x00FFFF)},
    {"clBlue", OleColor(0xFF0000)},
    {"clFuchsia", OleColor(0xFF00FF)},
    {"clAqua", OleColor(0xFFFF00)},
    {"clWhite", OleColor(0xFFFFFF)},
    {"clMoneyGreen", OleColor(0xC0DCC0)},
    {"clSkyBlue", OleColor(0xF0CAA6)},
    {"clCream", OleColor(0xF0FBFF)},
    {"clMedGray", OleColor(0xA4A0A0)},
    // The system colours by their index, taken from the palette when drawn.
    {"clScrollBar", system(0)},
    {"clBackground", system(1)},
    {"clActiveCaption", system(2)},
    {"clInactiveCaption", system(3)},
    {"clMenu", system(4)},
    {"clWindow", system(5)},
    {"clWindowFrame", system(6)},
    {"clMenuText", system(7)},
    {"clWindowText", system(8)},
    {"clCaptionText", system(9)},
    {"clActiveBorder", system(10)},
    {"clInactiveBorder", system(11)},
    {"clAppWorkSpace", system(12)},
    {"clHighlight", system(13)},
    {"clHighlightText", system(14)},
    {"clBtnFace", system(15)},
    {"clBtnShadow", system(16)},
    {"clGrayText", system(17)},
    {"clBtnText", system(18)},
    {"clInactiveCaptionText", system(19)},
    {"clBtnHighlight", system(20)},
    {"cl3DDkShadow", system(21)},
    {"cl3DLight", system(22)},
    {"clInfoText", system(23)},
    {"clInfoBk", system(24)},
}};

// from_chars into an unsigned value skips no blanks and takes no sign, so " 255" and "-1" fail. An
// overflow such as twenty 9s sets result_out_of_range. "0xFF" in base 10 stops after "0", so stop
// != end rejects it.
std::optional<OleColor> number(std::string_view digits, int base) {
  std::uint32_t value = 0;
  const char* end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, value, base);
  // "16777216" parses to 0x1000000, which is above the limit, so nothing is returned.
  if (digits.empty() || error != std::errc() || stop != end || value > kLargestColor) return std::nullopt;
  return OleColor(value);
}

}  // namespace

// Names are tried before numbers. "$" alone leaves an empty digit text, so number() returns
// nothing.
std::optional<OleColor> colorFromText(std::string_view text) {
  for (const NamedColor& named : kNamedColors) {
    if (platform::equalsIgnoringCase(named.name, text)) return named.color;
  }
  if (!text.empty() && text.front() == '$') return number(text.substr(1), 16);
  return number(text, 10);
}

}  // namespace qm::launchet
