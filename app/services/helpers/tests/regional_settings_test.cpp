// Regional formats through the shared settings object.
#include "app/services/helpers/regional_settings.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/settings/locale_regional_profile.h"

namespace qm::services {
namespace {

// Each getter must return the text injected for its own key, so a swapped key would show here.
TEST(RegionalSettings, InjectedValuesWhole) {
  const platform::FixedRegionalProfile profile({{"sDate", "-"},
                                                {"sDecimal", ","},
                                                {"sShortDate", "yyyy-MM-dd"},
                                                {"sLongDate", "dddd, d. MMMM yyyy"},
                                                {"sCurrency", "CHF"},
                                                {"sCountry", "Schweiz"},
                                                {"sThousand", "'"},
                                                {"sTime", "."},
                                                {"sList", ";"}});
  std::vector<std::string> told;
  // The notifier records every message, so the test can check that none was sent.
  const Notifier notifier = [&](const std::string& m) { told.push_back(m); };
  const clsRegionalSettings settings(profile, notifier);
  EXPECT_EQ("-", settings.DateSeparator());
  EXPECT_EQ(",", settings.DecimalSymbol());
  EXPECT_EQ("yyyy-MM-dd", settings.ShortDate());
  EXPECT_EQ("dddd, d. MMMM yyyy", settings.LongDate());
  EXPECT_EQ("CHF", settings.CurrencyCode());
  EXPECT_EQ("Schweiz", settings.Country());
  EXPECT_EQ("'", settings.ThousandSeparator());
  EXPECT_EQ(".", settings.TimeSeparator());
  EXPECT_EQ(";", settings.ListSeparator());

  // A key the fixed profile lacks gives an empty text without a message; only a read that throws
  // is reported.
  const platform::FixedRegionalProfile lacking({});
  EXPECT_EQ("", clsRegionalSettings(lacking, notifier).ListSeparator());
  EXPECT_TRUE(told.empty());
}

// The five values expected are the German conventions read through the named locale: semicolon for
// lists, comma for decimals, point for thousands and dates, colon for times.
TEST(RegionalSettings, TheFiveStartValuesOfAGermanLocale) {
  const platform::LocaleRegionalProfile profile("de_DE.UTF-8");
  const Notifier notifier;
  const clsRegionalSettings settings(profile, notifier);
  EXPECT_EQ(";", settings.ListSeparator());
  EXPECT_EQ(",", settings.DecimalSymbol());
  EXPECT_EQ(".", settings.ThousandSeparator());
  EXPECT_EQ(".", settings.DateSeparator());
  EXPECT_EQ(":", settings.TimeSeparator());
}

// A locale that cannot be read makes the profile throw, so lookup returns empty and sends exactly
// one message.
TEST(RegionalSettings, FailingReadIsToldAndGivesEmpty) {
  const platform::LocaleRegionalProfile missing("xx_YY.UTF-8");
  std::vector<std::string> told;
  const Notifier notifier = [&](const std::string& m) { told.push_back(m); };
  EXPECT_EQ("", clsRegionalSettings(missing, notifier).DecimalSymbol());
  ASSERT_EQ(1u, told.size());
  // find returning 0 means the message starts with the error number ENOENT and a blank, as lookup
  // formats it.
  EXPECT_EQ(0u, told[0].find(std::to_string(ENOENT) + " "));
}

}  // namespace
}  // namespace qm::services
