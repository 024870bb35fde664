/*
 * Checks the scripted password prompt: each show uses the next list of entries and records its
 * caption. It unlocks the settings only if one entry matches the stored password in exact letter
 * case, and locks them otherwise.
 */
#include <gtest/gtest.h>

#include "app/pages/tests/page_test_services.h"
#include "app/services/options/settings_protection.h"

namespace qm::pages {
namespace {

TEST(PageServices, PasswordPromptFakeChecksEntriesLikeThePrompt) {
  PageTestServices test;
  const auto state = services::readProtectionValue(services::protectedValue("Geheim!1", 7));
  ASSERT_TRUE(state);
  test.context->options.settingspassword = state->settingspassword;

  // The first prompt's wrong-case entry fails but its second matches; "Geheim!" fails; the empty
  // list locks the settings even after they were unlocked by hand.
  test.passwordPrompt.entries = {{"geheim!1", "Geheim!1"}, {"Geheim!"}, {}};
  test.services.passwordPrompt.show("altes/aktuelles Password");
  EXPECT_TRUE(test.context->options.settingsunlocked);
  test.services.passwordPrompt.show("");
  EXPECT_FALSE(test.context->options.settingsunlocked);
  test.context->options.settingsunlocked = true;
  test.services.passwordPrompt.show("");
  EXPECT_FALSE(test.context->options.settingsunlocked);

  const std::vector<std::string> expected{"altes/aktuelles Password", "", ""};
  EXPECT_EQ(expected, test.passwordPrompt.captions);
  EXPECT_FALSE(test.services.serviceInstalled());
}

}  // namespace
}  // namespace qm::pages
