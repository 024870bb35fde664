// Cleaning of recorder texts per option word and library profile.
#include "readers/common/recorder_text.h"

#include <gtest/gtest.h>

#include <string>

#include "readers/common/system_language.h"
#include "testsupport/scoped_env.h"

namespace qm::readers {
namespace {

// Copies the text, converts the copy in place over its whole length (trailing blanks included)
// with a language built from the given profile and locale, and returns it. The caller's string is
// never touched.
std::string converted(std::string text, std::uint32_t option, const ReaderProfile& profile,
                      const std::string& locale) {
  SystemLanguage language(profile, locale);
  convertRecorderText(text.data(), static_cast<std::int32_t>(text.size()), option, profile, language);
  return text;
}

// Six bytes: a caret at index 2 and two trailing blanks. Under the read options the blanks come
// back as NUL bytes, so every expected string is built with an explicit length of 6.
const std::string kDegreeCelsius = std::string("25^C  ");

// With an English locale, four profiles replace the caret with the same byte. The extended Vel
// profile falls back to the blank replacement.
TEST(RecorderText, CaretOnAnEnglishSystem) {
  // Pairs each profile with the full six-byte result it must produce, trailing NULs included.
  struct Case {
    const ReaderProfile* profile;
    std::string expected;
  } cases[] = {
      {&kSorrelProfile, std::string("25\xB0" "C\0\0", 6)},
      {&kTealProfile, std::string("25\xB0" "C\0\0", 6)},
      {&kLumoProfile, std::string("25\xB0" "C\0\0", 6)},
      {&kVelStdProfile, std::string("25\xB0" "C\0\0", 6)},
      // English is not a known language there: the caret becomes the blank replacement.
      {&kVelExtProfile, std::string("25 C\0\0", 6)},
  };
  // SCOPED_TRACE names the library, so a failing case shows which profile broke.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.profile->library);
    EXPECT_EQ(c.expected, converted(kDegreeCelsius, kTextReadUsual, *c.profile, "en_US.UTF-8"));
  }
}

// Dutch is a language no profile knows. The usual option turns the caret into a blank, while
// keep-caret and trim-only leave it alone. All three options still turn the trailing blanks into
// NULs.
TEST(RecorderText, CaretOnAnUnknownLanguage) {
  for (const auto* profile : {&kSorrelProfile, &kTealProfile, &kLumoProfile, &kVelStdProfile, &kVelExtProfile}) {
    SCOPED_TRACE(profile->library);
    EXPECT_EQ(std::string("25 C\0\0", 6), converted(kDegreeCelsius, kTextReadUsual, *profile, "nl_NL.UTF-8"));
    EXPECT_EQ(std::string("25^C\0\0", 6), converted(kDegreeCelsius, kTextReadKeepCaret, *profile, "nl_NL.UTF-8"));
    EXPECT_EQ(std::string("25^C\0\0", 6), converted(kDegreeCelsius, kTextReadTrimOnly, *profile, "nl_NL.UTF-8"));
  }
  // Without the blank bit the replacement is a question mark.
  EXPECT_EQ("25?C  ", converted(kDegreeCelsius, 0x100, kLumoProfile, "nl_NL"));
}

// Japanese on the extended Vel library gives a different replacement byte from the other known
// languages.
TEST(RecorderText, JapaneseDegreeOfTheExtendedVelLibrary) {
  EXPECT_EQ(std::string("25\xDF" "C\0\0", 6), converted(kDegreeCelsius, kTextReadUsual, kVelExtProfile, "ja_JP.UTF-8"));
}

// The same Spanish locale gives the blank under Teal but the converted byte under Lumo, so the set
// of languages depends on the profile.
TEST(RecorderText, TealKnowsOnlyFourLanguages) {
  EXPECT_EQ(std::string("25 C\0\0", 6), converted(kDegreeCelsius, kTextReadUsual, kTealProfile, "es_ES.UTF-8"));
  EXPECT_EQ(std::string("25\xB0" "C\0\0", 6), converted(kDegreeCelsius, kTextReadUsual, kLumoProfile, "es_ES.UTF-8"));
}

// Under Teal, bytes 0xE1 and 0xE7 become blanks while 0xE8 passes through. Sorrel leaves all
// three. Nothing is trimmed because the text ends in a letter.
TEST(RecorderText, BytesE1ToE7) {
  const std::string text = "a\xE1\xE7\xE8z";
  EXPECT_EQ("a  \xE8z", converted(text, kTextReadUsual, kTealProfile, "de_DE"));
  EXPECT_EQ(text, converted(text, kTextReadUsual, kSorrelProfile, "de_DE"));
}

// Only the blank run just before the first line end is turned into NULs. After the CR, the caret
// and the trailing blanks stay, so the walk stops at the line end.
TEST(RecorderText, LineEndStopsTheWalk) {
  EXPECT_EQ(std::string("AB\0\0\rC^  ", 9), converted("AB  \rC^  ", kTextReadUsual, kLumoProfile, "nl_NL"));
  // A LF ends the walk just as a CR does: "A \nB  " keeps "B  " unchanged.
  EXPECT_EQ(std::string("A\0\nB  ", 6), converted("A \nB  ", kTextReadUsual, kLumoProfile, "nl_NL"));
  // A blank inside the text survives; only the last run is trimmed.
  EXPECT_EQ(std::string("A B\0", 4), converted("A B ", kTextReadTrimOnly, kLumoProfile, "de_DE"));
}

// Writing reverses the mapping under Teal with German. The converted byte and 0xDF both become a
// caret, and the question mark becomes a blank.
TEST(RecorderText, WriteDirection) {
  EXPECT_EQ("25^C 1^", converted("25\xB0" "C?1\xDF", kTextWrite, kTealProfile, "de_DE"));
}

TEST(RecorderText, NullOrEmptyTextIsLeftAlone) {
  SystemLanguage language(kLumoProfile, "de_DE");
  // A null text, a zero length and a negative length are all no-ops. The string's bytes must come
  // back unchanged.
  convertRecorderText(nullptr, 5, kTextReadUsual, kLumoProfile, language);
  std::string text = "^  ";
  convertRecorderText(text.data(), 0, kTextReadUsual, kLumoProfile, language);
  convertRecorderText(text.data(), -3, kTextReadUsual, kLumoProfile, language);
  EXPECT_EQ("^  ", text);
}

// An encoding suffix and an @ modifier are ignored, and a bare language such as "ru" is enough.
// "C", "POSIX" and the empty name give the same id as en_US, and an unsupported language gives 0.
TEST(SystemLanguage, LocaleNamesMapToLanguageIds) {
  struct Case {
    const char* locale;
    std::uint16_t id;
  } cases[] = {{"de_DE.UTF-8", 0x0407}, {"en_US", 0x0409}, {"C", 0x0409}, {"C.UTF-8", 0x0409},
               {"POSIX", 0x0409},       {"ja_JP.eucJP", 0x0411}, {"ru", 0x0419}, {"pt_BR", 0x0416},
               {"fr_CA@euro", 0x040C},  {"nl_NL.UTF-8", 0},  {"", 0x0409}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(c.id, languageIdOfLocale(c.locale));
  }
}

TEST(SystemLanguage, FillsOutputsAndKeepsTheFirstCode) {
  SystemLanguage language(kSorrelProfile, "de_DE.UTF-8");
  // Pre-filled with x's so the check proves the name is written and terminated, not left over.
  char name[kLanguageNameSize] = "xxxxxxxxxxxxxxx";
  // reserved starts at 9 to prove code() overwrites it with 0.
  std::int32_t reserved = 9, id = 0;
  EXPECT_EQ(kGerman, language.code(name, &reserved, &id));
  EXPECT_STREQ("German", name);
  EXPECT_EQ(0, reserved);
  EXPECT_EQ(0x0407, id);

  SystemLanguage teal(kTealProfile, "it_IT");
  // Null out-pointers are accepted. Italian is unknown to Teal, so the result is kLanguageNone
  // with an empty name.
  EXPECT_EQ(kLanguageNone, teal.code(name, nullptr, nullptr));
  EXPECT_STREQ("", name);
}

// Each ScopedEnv replaces a variable for its scope, and a fresh SystemLanguage is built after each
// change. The expected codes follow POSIX precedence: LC_ALL, then LC_MESSAGES, then LANG.
TEST(SystemLanguage, ProcessLocaleInPosixOrder) {
  testsupport::ScopedEnv all("LC_ALL", "fr_FR.UTF-8");
  testsupport::ScopedEnv messages("LC_MESSAGES", "it_IT.UTF-8");
  testsupport::ScopedEnv lang("LANG", "de_DE.UTF-8");
  EXPECT_EQ(kFrench, SystemLanguage(kLumoProfile).code());
  // An empty LC_ALL counts as unset, so LC_MESSAGES decides.
  testsupport::ScopedEnv emptyAll("LC_ALL", "");
  EXPECT_EQ(kItalian, SystemLanguage(kLumoProfile).code());
  // std::nullopt removes the variable, leaving LANG to decide.
  testsupport::ScopedEnv noMessages("LC_MESSAGES", std::nullopt);
  EXPECT_EQ(kGerman, SystemLanguage(kLumoProfile).code());
  // "POSIX" in LC_MESSAGES maps to English, as in the locale table above.
  testsupport::ScopedEnv posixMessages("LC_MESSAGES", "POSIX");
  EXPECT_EQ(kEnglish, SystemLanguage(kLumoProfile).code());
}

}  // namespace
}  // namespace qm::readers
