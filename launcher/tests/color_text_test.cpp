// Colour texts of Launchet.ini.
#include "launcher/color_text.h"

#include <gtest/gtest.h>

namespace qm::launchet {
namespace {

using controls::OleColor;

// Each row pairs a text with its colour, or with nothing. Accepted texts are names in any case,
// "$" hex with leading zeros, and plain decimals. Refused texts include a C-style "0x" prefix, a
// leading blank, trailing letters, a bare "$", a value above 0xFFFFFF, "Red" without "cl", and
// names missing from the table.
TEST(ColorText, NamesAndNumbers) {
  const struct {
    const char* text;
    std::optional<OleColor> expected;
  } cases[] = {
      {"clRed", OleColor(0x0000FF)},
      {"CLNAVY", OleColor(0x800000)},
      {"clmoneygreen", OleColor(0xC0DCC0)},
      {"clSkyBlue", OleColor(0xF0CAA6)},
      {"clCream", OleColor(0xF0FBFF)},
      {"clMedGray", OleColor(0xA4A0A0)},
      {"clBtnFace", OleColor::systemColor(15)},
      {"clwindow", OleColor::systemColor(5)},
      {"clInfoBk", OleColor::systemColor(24)},
      {"$FF", OleColor(0x0000FF)},
      {"$c0dcc0", OleColor(0xC0DCC0)},
      {"$00FFFFFF", OleColor(0xFFFFFF)},
      {"255", OleColor(0x0000FF)},
      {"16777215", OleColor(0xFFFFFF)},
      {"0", OleColor(0)},
      // A set top byte would be a system colour or worse: no colour.
      {"$80000005", std::nullopt},
      {"16777216", std::nullopt},
      {"-1", std::nullopt},
      {"$", std::nullopt},
      {"$GG", std::nullopt},
      {"0xFF", std::nullopt},
      {"12abc", std::nullopt},
      {" 255", std::nullopt},
      {"clNone", std::nullopt},
      {"Red", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.expected, colorFromText(c.text));
  }
}

}  // namespace
}  // namespace qm::launchet
