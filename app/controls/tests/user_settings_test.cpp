/*
 * Checks that UserSettings gives the default when nothing is stored, saves a value in the user
 * store under HKEY_CURRENT_USER\Software\<app>\<section>, and gives the default again after the
 * value is deleted.
 */
#include "app/controls/common/user_settings.h"

#include <gtest/gtest.h>

#include "app/controls/tests/controls_test_environment.h"

namespace qm::controls {
namespace {

TEST(UserSettings, SavesReadsAndDeletesUnderTheUsersApplicationKey) {
  ControlsTestEnvironment test;
  UserSettings settings(test.environment.userStore);
  EXPECT_EQ("none", settings.GetSetting("Quillmark", "ReriFormPersistents", "frm-FormWidth", "none"));

  ASSERT_TRUE(settings.SaveSetting("Quillmark", "ReriFormPersistents", "frm-FormWidth", "9000"));
  EXPECT_EQ("9000", settings.GetSetting("Quillmark", "ReriFormPersistents", "frm-FormWidth", "none"));
  // Reads the store directly to show where the value was written, not only that UserSettings can
  // read it back.
  const auto stored = test.environment.userStore.readValue(
      "HKEY_CURRENT_USER\\Software\\Quillmark\\ReriFormPersistents", "frm-FormWidth");
  EXPECT_EQ(platform::RegistryRead::Found, stored.status);

  EXPECT_TRUE(settings.DeleteSetting("Quillmark", "ReriFormPersistents", "frm-FormWidth"));
  EXPECT_EQ("none", settings.GetSetting("Quillmark", "ReriFormPersistents", "frm-FormWidth", "none"));
}

}  // namespace
}  // namespace qm::controls
