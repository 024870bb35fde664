// The program settings page: its language menu and its protection save,
// with the password prompt answered from a script.
#include "app/pages/program_settings/frm_mdic_prgsettings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>

#include "app/controls/dialogs/close_button.h"
#include "app/pages/tests/page_test_services.h"
#include "app/services/ini_registry/cls_ini.h"
#include "app/services/options/settings_protection.h"
#include "platform/files/file_replace.h"

namespace qm::pages {
namespace {

// The password of the protected start and the new password; the cases use them as prompt entries
// and as typed text.
constexpr char kOld[] = "Alt!pass1";
constexpr char kNew[] = "Neu!pass2";

// The page loaded in a main window stand-in whose close command it switches.
struct SettingsPage {
  // A protected start stores the digest of kOld in the registry, locked; an unprotected start
  // leaves the store empty and the settings unlocked.
  explicit SettingsPage(bool protectedStart) {
    if (protectedStart) {
      options().settingspassword = services::passwordDigest(kOld);
      options().protectionflag = "1";
      options().settingsunlocked = false;
      EXPECT_TRUE(services::sub_saveprotection(*test.context, options().settingspassword, true));
    } else {
      options().protectionflag = "0";
      options().settingsunlocked = true;
    }
    // Closing is allowed only without protection; the cases expect each successful save to switch
    // this.
    controls::EnableCloseButton(&mainWindow, !protectedStart);
    test.services.mainWindow = &mainWindow;
    // Loaded after the options and the main window are set, so the page opens in the state they
    // describe.
    page.load();
  }
  services::OptionFileSettings& options() { return test.context->options; }

  std::optional<std::string> stored() {
    const auto value = test.context->platformServices.registry->readValue(services::kProtectionKeyPath,
                                                                          services::kProtectionValueName);
    // No value in the store gives nullopt, which is what the Nothing cases expect.
    if (value.status != platform::RegistryRead::Found) return std::nullopt;
    return std::get<std::string>(value.value);
  }
  // Whether the main window closes now; it is shown again afterwards.
  bool mainWindowCloses() {
    mainWindow.show();
    // close() returns false when the close is refused; showing the window again lets a later check
    // try once more.
    const bool closed = mainWindow.close();
    mainWindow.show();
    return closed;
  }
  void typePassword(const char* password) {
    page.txt_password->clear();
    page.txt_password->setText(password);
  }

  PageTestServices test;
  QWidget mainWindow;
  // Declared after test, so the page is built on services that already exist.
  frm_mdic_prgsettings page{test.services};
};

using Action = std::function<void(SettingsPage&)>;

// A user's steps for a new or changed protection: tick the box, type the password, press save.
void saveNew(SettingsPage& s, const char* password) {
  s.page.cbx_protection->setChecked(true);
  s.typePassword(password);
  s.page.cmd_saveprotection_Click();
}

TEST(ProtectionSave, NewChangeAndRemovalStoreTheValueAndSwitchTheCloseCommand) {
  const std::string old = "altes/aktuelles Password";
  // Two digits, then 96 lower-case hex digits that must equal the stored digest, then 001; an
  // unprotected value is two digits followed by 000.
  const std::regex protectedValue(R"(^\d\d[0-9a-f]{96}001$)");
  const std::regex unprotectedValue(R"(^\d\d000$)");
  enum class Stored { Protected, Unprotected, Nothing, Unchanged };
  // Each entry list answers one prompt, in order. A new protection asks once, with no caption, to
  // confirm the typed password. A change first asks for the current password under the old
  // caption, then the new one under "Password:". A wrong current password stops the change after
  // the first prompt. A removal asks once for the current password. An empty script abandons the
  // prompt, so nothing new is stored.
  const struct {
    const char* label;
    bool protectedStart;
    Action act;
    std::deque<std::vector<std::string>> entries;
    std::vector<std::string> expectedCaptions;
    Stored expectedStored;
    std::optional<std::string> expectedPassword;  // the clear password the settings now take; none: unprotected
    bool expectedBox;
    bool expectedCloses;
  } cases[] = {
      {"new", false, [](SettingsPage& s) { saveNew(s, kNew); }, {{kNew}}, {""}, Stored::Protected, kNew, true, false},
      {"new, confirmation abandoned", false, [](SettingsPage& s) { saveNew(s, kNew); }, {}, {""}, Stored::Nothing,
       std::nullopt, false, true},
      {"new, confirmed wrongly", false, [](SettingsPage& s) { saveNew(s, kNew); }, {{"Neu!pass"}}, {""},
       Stored::Nothing, std::nullopt, false, true},
      {"change", true, [](SettingsPage& s) { saveNew(s, kNew); }, {{kOld}, {kNew}}, {old, "Password:"},
       Stored::Protected, kNew, true, false},
      {"change refused", true, [](SettingsPage& s) { saveNew(s, kNew); }, {{kNew}}, {old}, Stored::Unchanged, kOld,
       true, false},
      {"change not confirmed", true, [](SettingsPage& s) { saveNew(s, kNew); }, {{kOld}, {kOld}}, {old, "Password:"},
       Stored::Unchanged, kOld, true, false},
      {"removal", true, [](SettingsPage& s) { s.page.cbx_protection->setChecked(false); }, {{kOld}}, {""},
       Stored::Unprotected, std::nullopt, false, true},
      {"removal refused", true, [](SettingsPage& s) { s.page.cbx_protection->setChecked(false); }, {}, {""},
       Stored::Unchanged, kOld, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    SettingsPage s(c.protectedStart);
    // Read before acting, so the Unchanged cases can compare the whole stored value.
    const std::optional<std::string> before = s.stored();
    s.test.passwordPrompt.entries = c.entries;
    c.act(s);

    EXPECT_EQ(c.expectedCaptions, s.test.passwordPrompt.captions);
    const std::optional<std::string> after = s.stored();
    switch (c.expectedStored) {
      case Stored::Protected:
        ASSERT_TRUE(after);
        EXPECT_TRUE(std::regex_match(*after, protectedValue)) << *after;
        // Characters two to 97 of the stored value are the digest the options now hold.
        EXPECT_EQ(after->substr(2, 96), s.options().settingspassword);
        EXPECT_EQ("1", s.options().protectionflag);
        EXPECT_FALSE(s.options().settingsunlocked) << "every save locks";
        break;
      case Stored::Unprotected:
        ASSERT_TRUE(after);
        EXPECT_TRUE(std::regex_match(*after, unprotectedValue)) << *after;
        EXPECT_EQ("0", s.options().protectionflag);
        break;
      case Stored::Nothing:
        EXPECT_FALSE(after);
        break;
      case Stored::Unchanged:
        EXPECT_EQ(before, after);
        break;
    }
    // passwordMatches checks the clear password against the digest; without protection the digest
    // must be empty.
    if (c.expectedPassword) {
      EXPECT_TRUE(services::passwordMatches(s.options().settingspassword, *c.expectedPassword));
    } else {
      EXPECT_EQ("", s.options().settingspassword);
    }
    EXPECT_EQ(c.expectedBox, s.page.cbx_protection->isChecked());
    // The password box is enabled exactly when protection is ticked.
    EXPECT_EQ(c.expectedBox, s.page.txt_password->isEnabled());
    EXPECT_EQ(c.expectedCloses, s.mainWindowCloses());
    EXPECT_EQ("", s.page.txt_password->text()) << "emptied after every save";
    // No flow may log an error, including the refused and abandoned ones.
    EXPECT_TRUE(s.test.context.errorLog().empty());
  }
}

TEST(ProtectionSave, AStoreThatCannotWriteIsReportedAndEverythingStaysAsBefore) {
  const struct {
    const char* label;
    bool protectedStart;
    Action act;
    std::deque<std::vector<std::string>> entries;
  } cases[] = {
      {"new", false, [](SettingsPage& s) { saveNew(s, kNew); }, {{kNew}}},
      {"change", true, [](SettingsPage& s) { saveNew(s, kNew); }, {{kOld}, {kNew}}},
      {"removal", true, [](SettingsPage& s) { s.page.cbx_protection->setChecked(false); }, {{kOld}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    SettingsPage s(c.protectedStart);
    // A full copy of the options, so the failing save can be shown to change none of them.
    const services::OptionFileSettings before = s.options();
    // The store's file becomes a folder: nothing can be written there any more.
    const std::filesystem::path store = std::filesystem::path(s.test.context.folder()) / "registry";
    // Removing a file that is not there just returns false, so this works whether or not the start
    // wrote a value.
    std::filesystem::remove(store);
    std::filesystem::create_directory(store);
    s.test.passwordPrompt.entries = c.entries;
    c.act(s);

    EXPECT_EQ(before.settingspassword, s.options().settingspassword);
    EXPECT_EQ(before.protectionflag, s.options().protectionflag);
    EXPECT_EQ(before.settingsunlocked, s.options().settingsunlocked);
    // The box and the close command stay as the start left them.
    EXPECT_EQ(c.protectedStart, s.page.cbx_protection->isChecked());
    EXPECT_EQ(!c.protectedStart, s.mainWindowCloses());
    EXPECT_NE(std::string::npos,
              s.test.context.errorLog().find("cmd_saveprotection_Click of Formular frm_mdic_prgsettings"));
    // Exactly one alert is shown, reporting the failed write.
    EXPECT_EQ(1u, s.test.context.alerts().shown.size()) << "the user is told";
  }
}

// Names and data of the language menu's choices, in menu order.
std::vector<std::pair<std::string, std::string>> choices(const frm_mdic_prgsettings& page) {
  std::vector<std::pair<std::string, std::string>> items;
  for (const QAction* action : page.MNtranslate->actions()) {
    // Only the language choices have this name, so the separator and Other are skipped.
    if (action->objectName() != "MNtranslateChoice") continue;
    items.emplace_back(action->text().toStdString(), action->property("languageFile").toString().toStdString());
  }
  return items;
}

TEST(ProgramSettings, LanguageMenuListsTheLanguageFilesInAnyLetterCase) {
  PageTestServices test;
  // Extensions in any letter case are listed and notes.txt is not; the expected order ignores
  // case, since plain byte order would put English.LNG first.
  for (const char* file : {"English.LNG", "deutsch.lng", "aaa.Lng", "notes.txt"}) {
    ASSERT_TRUE(platform::writeFileAtomically(test.context.folder() + "/" + file, "[MSG]\n"));
  }
  frm_mdic_prgsettings page(test.services);
  page.load();
  const std::vector<std::pair<std::string, std::string>> expected{
      {"aaa.Lng", "aaa.Lng"}, {"deutsch.lng", "deutsch.lng"}, {"English.LNG", "English.LNG"}};
  EXPECT_EQ(expected, choices(page));
  const auto actions = page.MNtranslate->actions();
  // Three choices, a separator and Other make five actions.
  ASSERT_EQ(5, actions.size());
  EXPECT_TRUE(actions[3]->isSeparator());
  EXPECT_EQ("&Other", actions[4]->text());

  PageTestServices empty;
  frm_mdic_prgsettings bare(empty.services);
  bare.load();
  // With no language files, the menu keeps only its single design item.
  EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"#", ""}}), choices(bare)) << "the design item stays";
}

TEST(ProgramSettings, ChoosingALanguageTranslatesThePageAndStoresTheFullPath) {
  PageTestServices test;
  ASSERT_TRUE(platform::writeFileAtomically(test.context.folder() + "/deutsch.lng", "[MSG]\n"));
  // english.lng renames cmd_language and the second choice, so the translation can be seen being
  // applied.
  ASSERT_TRUE(platform::writeFileAtomically(test.context.folder() + "/english.lng",
                                            "[frm_mdic_prgsettings]\ncmd_language.Caption=Choose l&anguage\n"
                                            "MNtranslateChoice(1).Caption=English\n"));
  frm_mdic_prgsettings page(test.services);
  page.load();
  test.context->runtime.settingsdirty = true;  // unsaved edits of the conversion settings page

  // The second action is english.lng, which sorts after deutsch.lng.
  page.MNtranslate->actions()[1]->trigger();

  const std::string english = test.context.folder() + "/english.lng";
  EXPECT_EQ("Choose l&anguage", page.cmd_language->text());
  EXPECT_EQ(english, test.context->options.language);
  const services::clsINI ini(test.context->program);
  // The full path is written to the option file, not just the file name the menu shows.
  EXPECT_EQ(english, ini.GetKeyValue("file", "language", test.context->startup.optionfilepath));
  EXPECT_EQ("1", ini.GetKeyValue("file", "savetoggle", test.context->startup.optionfilepath));
  EXPECT_TRUE(test.context->runtime.settingsdirty) << "the other page's edits stay unsaved";
  const std::vector<std::pair<std::string, std::string>> expected{{"deutsch.lng", "deutsch.lng"},
                                                                   {"english.lng", "english.lng"}};
  EXPECT_EQ(expected, choices(page)) << "the items name their files again after the translation";
}

TEST(ProgramSettings, OtherTellsHowToAddALanguage) {
  PageTestServices test;
  test.context->options.language = test.context.folder() + "/deutsch.lng";
  frm_mdic_prgsettings page(test.services);
  page.load();
  // One answer for the single information box that Other opens.
  test.prompter.answers = {vbOK};
  page.MNtranslateOther->trigger();
  ASSERT_EQ(1u, test.prompter.calls.size());
  // The text names the current language file by its full path.
  EXPECT_EQ("Translate this file \r\n\r\n" + test.context.folder() +
                "/deutsch.lng\r\n\r\nand save it in the application folder like this: \r\n"
                "your country's name .LNG\r\n\r\nIt will apear in the translate menu",
            test.prompter.calls[0].prompt);
  EXPECT_EQ(vbInformation, test.prompter.calls[0].style);
}

TEST(ProgramSettings, AProtectedPageOpensCheckedWithTheBoxEnabledAndEmpty) {
  // The page must open the same way whether the settings are locked or unlocked.
  for (const bool unlocked : {false, true}) {
    SCOPED_TRACE(unlocked ? "unlocked" : "locked");
    SettingsPage s(true);
    s.options().settingsunlocked = unlocked;
    frm_mdic_prgsettings page(s.test.services);
    page.load();
    EXPECT_TRUE(page.cbx_protection->isChecked());
    EXPECT_TRUE(page.txt_password->isEnabled());
    EXPECT_EQ("", page.txt_password->text());
    EXPECT_FALSE(page.cmd_saveprotection->isEnabled());
    EXPECT_TRUE(s.test.passwordPrompt.captions.empty()) << "opening asks nothing";
  }
  // Default options mean no protection, so the box opens unticked and the password box disabled.
  PageTestServices open;
  open.context->options.settingsunlocked = true;
  frm_mdic_prgsettings page(open.services);
  page.load();
  EXPECT_FALSE(page.cbx_protection->isChecked());
  EXPECT_FALSE(page.txt_password->isEnabled());
}

}  // namespace
}  // namespace qm::pages
