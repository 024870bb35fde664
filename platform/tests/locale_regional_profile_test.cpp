// Regional formats read from real locales (the setup script generates them).
#include "platform/settings/locale_regional_profile.h"

#include <gtest/gtest.h>

#include <system_error>

#include "testsupport/scoped_env.h"

namespace qm::platform {
namespace {

// One row per key: the text read from the German locale and from the American one, compared as
// written, so an unknown key must read as an empty string in both.
struct Expected {
  const char* key;
  const char* german;
  const char* american;
};

// Both locales must be installed on the machine, as the file's own comment says. Rows where the
// two agree, such as sTime and sLongDate, still check each locale on its own.
TEST(LocaleRegionalProfile, GermanAndAmericanLocales) {
  const LocaleRegionalProfile german("de_DE.UTF-8");
  const LocaleRegionalProfile american("en_US.UTF-8");
  const Expected table[] = {
      {"sDecimal", ",", "."},
      {"sThousand", ".", ","},
      {"sList", ";", ","},
      {"sDate", ".", "/"},
      {"sTime", ":", ":"},
      {"sShortDate", "dd.MM.yyyy", "MM/dd/yyyy"},
      {"sLongDate", "ddd dd MMM yyyy", "ddd dd MMM yyyy"},
      {"sCurrency", "\u20AC", "$"},
      {"sCountry", "Deutschland", "United States"},
      {"sUnknown", "", ""},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.key);
    EXPECT_EQ(row.german, german.read(row.key));
    EXPECT_EQ(row.american, american.read(row.key));
  }
}

// With no name given, the profile follows LC_ALL, set here only for this test, so the German
// decimal comma comes back.
TEST(LocaleRegionalProfile, EmptyNameTakesTheEnvironment) {
  testsupport::ScopedEnv all("LC_ALL", "de_DE.UTF-8");
  EXPECT_EQ(",", LocaleRegionalProfile().read("sDecimal"));
}

// Constructing a profile for a locale that is not installed does not throw; the read does.
TEST(LocaleRegionalProfile, MissingLocaleFailsEveryRead) {
  const LocaleRegionalProfile missing("xx_YY.UTF-8");
  EXPECT_THROW(missing.read("sDecimal"), std::system_error);
}

// With %r and an empty second argument the separator is still ":"; "%Y" alone has none and gives
// "". In the second datePicture case, everything from %H on is dropped.
TEST(LocaleRegionalProfile, FormatParts) {
  EXPECT_EQ(":", formatSeparator("%r", "%I:%M:%S %p"));
  EXPECT_EQ(":", formatSeparator("%r", ""));
  EXPECT_EQ("-", formatSeparator("%F", ""));
  EXPECT_EQ(".", formatSeparator("%-d.%-m.%Y", ""));
  EXPECT_EQ("", formatSeparator("%Y", ""));
  EXPECT_EQ("d/MM/yy", datePicture("%e/%m/%y"));
  EXPECT_EQ("dddd, dd. MMMM yyyy", datePicture("%A, %d. %B %Y %H:%M %Z"));
}

}  // namespace
}  // namespace qm::platform
