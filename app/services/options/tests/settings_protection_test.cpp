// The protection value: its layout, the password hash and its check.
#include "app/services/options/settings_protection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "app/services/options/option_file.h"
#include "app/services/program/tests/test_context.h"

namespace qm::services {
namespace {

// 101 characters: 2 seconds digits, 32 salt digits, 64 hash digits and the three-character end,
// all in lowercase hexadecimal; 65 seconds wraps to "05".
TEST(SettingsProtection, ProtectedValueHasTheLayout) {
  const std::string value = protectedValue("geheim", 7);
  ASSERT_EQ(2u + 32u + 64u + 3u, value.size());
  EXPECT_EQ("07", value.substr(0, 2));
  EXPECT_EQ("001", value.substr(value.size() - 3));
  EXPECT_EQ(std::string::npos, value.substr(2, 96).find_first_not_of("0123456789abcdef"));
  EXPECT_EQ("59000", unprotectedValue(59));
  EXPECT_EQ("05ab12001", protectionValue(65, "ab12", true));
  EXPECT_EQ("00000", protectionValue(0, "", false));
  // A new salt each time.
  EXPECT_NE(value.substr(2, 32), protectedValue("geheim", 7).substr(2, 32));
}

// The digest is the 96-digit field that passwordMatches and readProtectionValue use unchanged, and
// the check is case-sensitive.
TEST(SettingsProtection, DigestIsThePasswordFieldOfTheValue) {
  const std::string digest = passwordDigest("geheim");
  ASSERT_EQ(96u, digest.size());
  EXPECT_TRUE(passwordMatches(digest, "geheim"));
  EXPECT_FALSE(passwordMatches(digest, "Geheim"));
  const auto state = readProtectionValue(protectionValue(3, digest, true));
  ASSERT_TRUE(state);
  EXPECT_EQ(digest, state->settingspassword);
}

// Near misses fail: another letter case, a trailing blank, an empty text and the password doubled.
TEST(SettingsProtection, PasswordIsCheckedAgainstTheStoredHash) {
  const auto state = readProtectionValue(protectedValue("geheim", 30));
  ASSERT_TRUE(state);
  EXPECT_EQ("1", state->protectionflag);
  EXPECT_FALSE(state->settingsunlocked);
  EXPECT_TRUE(passwordMatches(state->settingspassword, "geheim"));
  for (const char* wrong : {"Geheim", "geheim ", "", "geheimgeheim"}) {
    EXPECT_FALSE(passwordMatches(state->settingspassword, wrong)) << wrong;
  }
}

// An empty password still gives a valid field. The bad texts are empty, one digit short, one digit
// long, starting with a non-hex letter, or 96 non-hex letters.
TEST(SettingsProtection, MalformedStoredTextNeverMatches) {
  const std::string good = readProtectionValue(protectedValue("", 0))->settingspassword;
  ASSERT_TRUE(passwordMatches(good, ""));
  for (const std::string& bad : {std::string(), good.substr(1), good + "0", "g" + good.substr(1), std::string(96, 'z')}) {
    EXPECT_FALSE(passwordMatches(bad, "")) << bad;
  }
}

// A value saved and then loaded is locked and matches its password, and the store's file keeps
// mode 0600. Removing the protection stores "09000", whose first two digits are the test clock's
// seconds.
TEST(SettingsProtection, SavedProtectionLoadsAndStaysOwnerOnly) {
  TestContext context;
  EXPECT_TRUE(sub_saveprotection(*context, passwordDigest("geheim"), true));
  fkt_loadoptionfile(*context);
  EXPECT_EQ("1", context->options.protectionflag);
  EXPECT_FALSE(context->options.settingsunlocked);
  EXPECT_TRUE(passwordMatches(context->options.settingspassword, "geheim"));
  struct stat registry {};
  ASSERT_EQ(0, ::stat((context.folder() + "/registry").c_str(), &registry));
  EXPECT_EQ(0600u, registry.st_mode & 0777);

  EXPECT_TRUE(sub_saveprotection(*context, "", false));
  EXPECT_EQ("09000", context->registry.fkt_reggetstring(kProtectionKeyPath, kProtectionValueName));
  fkt_loadoptionfile(*context);
  EXPECT_EQ("0", context->options.protectionflag);
  EXPECT_TRUE(context->options.settingspassword.empty());
  EXPECT_TRUE(context->options.settingsunlocked);
}

// A folder at the store's file path makes every write fail, with or without a password.
TEST(SettingsProtection, SaveTellsWhenTheStoreCannotWrite) {
  TestContext context;
  // A folder where the store keeps its file: nothing can be written there.
  std::filesystem::create_directory(context.folder() + "/registry");
  EXPECT_FALSE(sub_saveprotection(*context, passwordDigest("geheim"), true));
  EXPECT_FALSE(sub_saveprotection(*context, "", false));
}

}  // namespace
}  // namespace qm::services
