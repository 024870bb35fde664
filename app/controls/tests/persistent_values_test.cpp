/*
 * Tests the store for persistent form values. Each value is kept either as decimal text in the INI
 * file's own section or in the user settings store, and nothing is kept with store 0. Problems are
 * not thrown but passed to the error callback the fixture records, each with a number and a text.
 * The helper iniValue reads the INI section directly, with a marker for a missing key, so tests
 * can see what was really written.
 */
#include "app/controls/extender/persistent_values.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/controls/tests/controls_test_environment.h"
#include "app/services/ini_registry/cls_ini.h"

namespace qm::controls {
namespace {

class PersistentValuesTest : public ::testing::Test {
 protected:
  std::string iniValue(const std::string& key) {
    // The marker tells a missing key apart from one stored as empty text.
    return services::clsINI(test_.context->program).GetKeyValue("ReriFormPersistents", key, {}, "<none>");
  }

  ControlsTestEnvironment test_;
  std::vector<ReriFormError> errors_;
  // The callback only records errors, so tests can check their number, order and text.
  PersistentValues values_{test_.environment, [this](const ReriFormError& error) { errors_.push_back(error); }};
};

TEST_F(PersistentValuesTest, IniStoreKeepsDecimalTextInItsSection) {
  values_.PersistentValueSave(kSaveInIniFile, "frm-FormWidth", 9000);
  EXPECT_EQ("9000", iniValue("frm-FormWidth"));
  // A missing key gives back the default passed in, here -1.
  EXPECT_EQ(9000, values_.PersistentValueLoad(kSaveInIniFile, "frm-FormWidth", -1));
  EXPECT_EQ(-1, values_.PersistentValueLoad(kSaveInIniFile, "frm-FormHeight", -1));

  values_.PersistentValueDelete(kSaveInIniFile, "frm-FormWidth");
  // Deleting removes the key from the section, not just its value.
  EXPECT_EQ("<none>", iniValue("frm-FormWidth"));
  EXPECT_TRUE(errors_.empty());
}

TEST_F(PersistentValuesTest, StoredTextsReadAsTheNumberTheyBeginWith) {
  const services::clsINI ini(test_.context->program);
  const struct {
    const char* text;
    std::int32_t expected;
  } cases[] = {{"7005", 7005}, {" 12.5", 12}, {"13.5px", 14}, {"-40", -40}, {"abc", 0}};
  for (const auto& c : cases) {
    ini.CreateKeyValue("ReriFormPersistents", "frm-FormPosX", c.text);
    // Writing the same key again replaces the text for each case.
    EXPECT_EQ(c.expected, values_.PersistentValueLoad(kSaveInIniFile, "frm-FormPosX", -1)) << c.text;
  }
  EXPECT_TRUE(errors_.empty());
}

TEST_F(PersistentValuesTest, EmptyOrOverlargeValueIsReportedAndCountsAsMissing) {
  const services::clsINI ini(test_.context->program);
  ini.CreateKeyValue("ReriFormPersistents", "frm-FormWidth", "");
  ini.CreateKeyValue("ReriFormPersistents", "frm-FormHeight", "3000000000");

  // An empty value counts as missing, so the default comes back after error 1008.
  EXPECT_EQ(-1, values_.PersistentValueLoad(kSaveInIniFile, "frm-FormWidth", -1));
  // 3000000000 does not fit in a signed 32 bit value, so the default comes back after error 1007.
  EXPECT_EQ(-1, values_.PersistentValueLoad(kSaveInIniFile, "frm-FormHeight", -1));
  ASSERT_EQ(2u, errors_.size());
  EXPECT_EQ(1008, errors_[0].number);
  EXPECT_EQ("Error [Cannot read value (frm-FormWidth) from INI file] in procedure 'PersistentValueLoad()' at "
            "'ucReriForm'",
            errors_[0].text);
  EXPECT_EQ(1007, errors_[1].number);
  EXPECT_EQ("Error [Overflow] in procedure 'PersistentValueLoad()' at 'ucReriForm'", errors_[1].text);
}

TEST_F(PersistentValuesTest, EmptyKeyIsRefusedByEveryOperation) {
  // An empty key makes a load return 0 instead of the default.
  EXPECT_EQ(0, values_.PersistentValueLoad(kSaveInIniFile, "", -1));
  values_.PersistentValueSave(kSaveInIniFile, "", 5);
  values_.PersistentValueDelete(kSaveInUserSettings, "");
  ASSERT_EQ(3u, errors_.size());
  // All three operations report the same number 1013 for an empty key, each naming its own
  // procedure.
  for (const ReriFormError& error : errors_) EXPECT_EQ(1013, error.number);
  EXPECT_EQ("Error [Empty key value in 'PersistentValueLoad() at 'ucReriForm'", errors_[0].text);
  EXPECT_EQ("Error [Empty key value in 'PersistentValueSave() at 'ucReriForm'", errors_[1].text);
  EXPECT_EQ("Error [Empty key value in 'PersistentValueDelete() at 'ucReriForm'", errors_[2].text);
}

TEST_F(PersistentValuesTest, UserSettingsStoreAndNoStore) {
  values_.PersistentValueSave(kSaveInUserSettings, "frm-FormPosY", 1230);
  EXPECT_EQ(1230, values_.PersistentValueLoad(kSaveInUserSettings, "frm-FormPosY", -1));
  // Values saved to the user settings never reach the INI file.
  EXPECT_EQ("<none>", iniValue("frm-FormPosY"));
  values_.PersistentValueDelete(kSaveInUserSettings, "frm-FormPosY");
  EXPECT_EQ(-1, values_.PersistentValueLoad(kSaveInUserSettings, "frm-FormPosY", -1));

  values_.PersistentValueSave(0, "frm-FormPosY", 99);
  // With store 0 the save is dropped and the load gives back the default.
  EXPECT_EQ(-1, values_.PersistentValueLoad(0, "frm-FormPosY", -1)) << "no store keeps nothing";
  EXPECT_TRUE(errors_.empty());
}

}  // namespace
}  // namespace qm::controls
