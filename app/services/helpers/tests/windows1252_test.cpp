/*
 * Checks toWindows1252 case by case: ASCII and U+00A0 to U+00FF keep their code as the byte, the
 * code page's own characters map into 0x80 to 0x9F, and anything else becomes '?', where a
 * rejected lead byte and each following byte that cannot start a character yield one '?' apiece,
 * giving two to four for the malformed cases.
 */
#include "app/services/helpers/windows1252.h"

#include <gtest/gtest.h>

namespace qm::services {
namespace {

TEST(Windows1252, EncodesEachCharacterAsOneByte) {
  const struct {
    const char* label;
    std::string utf8;
    std::string expected;
  } cases[] = {
      {"ascii and controls", "Tag 1\t;\"", "Tag 1\t;\""},
      {"latin 1 range", "Größe °C ÿ", "Gr\xF6\xDF" "e \xB0" "C \xFF"},
      {"the code page's own 0x80 to 0x9F", "€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ",
       "\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E"
       "\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F"},
      {"C1 control is not in the code page", "\xC2\x81", "?"},
      {"characters beyond the code page", "温度 😀", "?? ?"},
      {"cut-short sequence at the end", "a\xC3", "a?"},
      {"cut-short sequence before a character", "\xE2\x82x", "?x"},
      {"overlong form", "\xC0\xAF", "??"},
      {"surrogate", "\xED\xA0\x80", "???"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????"},
      {"stray continuation byte", "\x80z", "?z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.expected, toWindows1252(c.utf8));
  }
}

}  // namespace
}  // namespace qm::services
