// Text buffers of reader-library calls and the recorder code pages.
#include "app/bindings/core/library_text.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qm::bindings {
namespace {

using namespace std::string_literals;
using platform::CodePage;

TEST(LibraryText, DecodesEveryByteFromTheRecorderCodePage) {
  struct Case {
    const char* label;
    std::string bytes;
    CodePage page;
    std::string expected;
  };
  // Each case copies raw bytes into a buffer of exactly their size and expects the decoded text in
  // the given code page. A byte the page lacks, or a double-byte character cut off at the end,
  // becomes U+FFFD, and bytes after a NUL are kept.
  const Case cases[] = {
      {"degree sign", "\xB0" "C", CodePage::Windows1252, "\u00B0C"},
      {"euro sign", "\x80", CodePage::Windows1252, "\u20AC"},
      {"byte the code page lacks", "a\x81z", CodePage::Windows1252, "a\uFFFDz"},
      {"Cyrillic", "\xD2\xE5\xEC\xEF", CodePage::Windows1251, "\u0422\u0435\u043C\u043F"},
      {"kanji", "\x89\xB7\x93\x78", CodePage::Windows932, "\u6E29\u5EA6"},
      {"kanji cut off at the end", "\x89\xB7\x93", CodePage::Windows932, "\u6E29\uFFFD"},
      {"bytes after the NUL", "ab\0cd"s, CodePage::Windows1252, "ab\0cd"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // blank() returns the writable buffer a library call fills; the next test shows it also clears
    // what an earlier call left.
    LibraryText buffer(c.bytes.size());
    std::memcpy(buffer.blank(), c.bytes.data(), c.bytes.size());
    EXPECT_EQ(c.expected, buffer.decoded(c.page));
  }
}

TEST(LibraryText, BlankClearsTheTextOfAnEarlierCall) {
  LibraryText buffer(9);
  // The shorter second text must not keep the tail of the first: the 9-byte buffer decodes as "mV"
  // plus seven NULs, since decoded covers the whole buffer.
  std::strcpy(buffer.blank(), "LONGUNIT");
  std::strcpy(buffer.blank(), "mV");
  EXPECT_EQ("mV"s + std::string(7, '\0'), buffer.decoded(CodePage::Windows1252));
}

TEST(LibraryText, RecorderCodePageFollowsTheSystemLanguage) {
  // The code page follows the locale's language: Japanese and Russian get their own pages, while
  // German and the C locale get Windows1252.
  EXPECT_EQ(CodePage::Windows932, recorderCodePage("ja_JP.UTF-8"));
  EXPECT_EQ(CodePage::Windows1251, recorderCodePage("ru_RU.UTF-8"));
  EXPECT_EQ(CodePage::Windows1252, recorderCodePage("de_DE.UTF-8"));
  EXPECT_EQ(CodePage::Windows1252, recorderCodePage("C"));
}

}  // namespace
}  // namespace qm::bindings
