// The settings page's binding of controls to option-file keys: load, save,
// cancel, the password gate, the unsaved flag and values a control cannot take.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <map>

#include "app/controls/visual/uc_toolbar.h"
#include "app/pages/settings_page/settings_binding.h"
#include "app/pages/tests/settings_page_fixture.h"
#include "app/services/options/settings_protection.h"

namespace qm::pages {
namespace {

// Every key of the page set to a value other than its default; the source
// handling stays "0", as moving without converting forces it.
const std::vector<std::pair<std::string, std::string>> kStored = {
    {"sourcepath", "/data/in"},
    {"targetpath", "/data/out/$YYYY"},
    {"targetpathsourcefile", "/data/backup"},
    {"targetformat", "2"},
    {"excelsourcefile", "/data/Vorlage.xltx"},
    {"runexcelmakro", "1"},
    {"targetname", "1"},
    {"targetnameformat", ">$S_$YYYY"},
    {"sourcenamesametarget", "1"},
    {"fileextension", "txt"},
    {"row", "12"},
    {"col", "3"},
    {"userdef1", "Linie 1"},
    {"userdef2", "Halle B"},
    {"userdef3", "Schicht 2"},
    {"userdef4", "Prüfer: Meier"},
    {"measurementsinclusive", "0"},
    {"alarminclusive", "1"},
    {"messageinclusive", "1"},
    {"operatinloginclusive", "1"},
    {"signatureinclusive", "1"},
    {"scaleinfoinclusive", "1"},
    {"ctrleventinclusive", "1"},
    {"pveventinclusive", "1"},
    {"almlsuffix", "_AM"},
    {"excelsourcefilealarmseparate", "1"},
    {"excelsourcefilealarm", "/data/Alarme.xltx"},
    {"printfile", "1"},
    {"printfile2", "1"},
    {"printer", "Office"},
    {"printer2", "Kein Drucker"},
    {"printerorientationland", "1"},
    {"printpage", "Tabelle1|Tabelle2"},
    {"binfilemodus", "0"},
    {"noconversion", "1"},
    {"delreportfile", "1"},
};
const std::vector<std::pair<std::string, std::string>> kStoredUserdefined = {
    {"Channels", "1|31|ALL|"}, {"TimeSelect", "1"}, {"TimeStart", "08:00:00"}, {"TimeStop", "16:30:00"}};

// Writes [file] and then [userdefined], with keys in the order given.
std::string iniOf(const std::vector<std::pair<std::string, std::string>>& file,
                  const std::vector<std::pair<std::string, std::string>>& userdefined) {
  std::string text = "[file]\n";
  for (const auto& [key, value] : file) text += key + "=" + value + "\n";
  text += "[userdefined]\n";
  for (const auto& [key, value] : userdefined) text += key + "=" + value + "\n";
  return text;
}

// Only keys already in kStored are replaced; a key that is not in kStored, such as "language",
// adds nothing.
std::string withFile(std::map<std::string, std::string> changes) {
  auto file = kStored;
  for (auto& [key, value] : file) {
    if (changes.count(key)) value = changes.at(key);
  }
  return iniOf(file, kStoredUserdefined);
}

// Every stored value survives a load and save unchanged. The language comes from the context
// options rather than the page, and the save raises savetoggle. Positions 27 and 36 are pinned, so
// any reordering of the save order fails.
TEST(SettingsBinding, LoadThenSaveKeepsEveryKeyInTheSaveOrder) {
  SettingsPageFixture s(iniOf(kStored, kStoredUserdefined));
  EXPECT_FALSE(s.dirty());
  s.page->fkt_saveoption();
  for (const auto& [key, value] : kStored) EXPECT_EQ(value, s.key("file", key)) << key;
  for (const auto& [key, value] : kStoredUserdefined) EXPECT_EQ(value, s.key("userdefined", key)) << key;
  EXPECT_EQ(s.test.context->options.language, s.key("file", "language"));
  EXPECT_EQ("1", s.key("file", "savetoggle"));

  std::vector<std::string> written;
  for (const auto& entry : s.page->optionEntries()) written.push_back(entry.section + " " + entry.key);
  std::vector<std::string> expected;
  for (const auto& [section, key] : settingsSaveOrder()) expected.push_back(std::string(section) + " " + key);
  EXPECT_EQ(expected, written);
  EXPECT_EQ("file sourcepath", written.front());
  EXPECT_EQ("file language", written[27]);
  EXPECT_EQ("file delreportfile", written[36]);
  EXPECT_EQ("userdefined TimeStop", written.back());
}

// Each case gives the file text, whether FDA is on, a check of what the page shows, and the keys
// the save must write. For example, a pattern stored as "$O" is shown as "O" and saved back as
// ">O".
TEST(SettingsBinding, ShownAndSavedForms) {
  const struct {
    const char* label;
    std::string ini;
    bool fda;
    std::function<void(frm_mdic_settings&)> shown;
    std::map<std::string, std::string> saved;
  } cases[] = {
      {"moving without converting moves the sources", withFile({{"binfilemodus", "2"}}), false,
       [](frm_mdic_settings& p) { EXPECT_TRUE(p.opt_binfilemodus[0]->isChecked()); }, {{"binfilemodus", "0"}}},
      {"a pattern without its marker loses its first character", withFile({{"targetnameformat", "$O"}}), false,
       [](frm_mdic_settings& p) { EXPECT_EQ("O", p.txt_targetname->text()); }, {{"targetnameformat", ">O"}}},
      {"printing needs a printer", withFile({{"printer", ""}}), false,
       [](frm_mdic_settings& p) { EXPECT_FALSE(p.cbx_printfile->isChecked()); }, {{"printfile", "0"}}},
      {"a grey check box stays grey", withFile({{"runexcelmakro", "2"}}), false,
       [](frm_mdic_settings& p) { EXPECT_EQ(Qt::PartiallyChecked, p.cbx_runexcelmakro->checkState()); },
       {{"runexcelmakro", "2"}}},
      {"FDA prints and deletes a template output",
       withFile({{"targetformat", "0"}, {"printfile", "0"}, {"delreportfile", "0"}}), true,
       [](frm_mdic_settings& p) {
         // Under FDA, the stored format 0 is shown as 2 and printing and deletion are forced on,
         // all three locked.
         EXPECT_EQ(2, p.cmb_targetformat->currentIndex());
         EXPECT_TRUE(p.cbx_printfile->isChecked());
         EXPECT_TRUE(p.cbx_delreportfile->isChecked());
         EXPECT_FALSE(p.cmb_targetformat->isEnabled());
         EXPECT_FALSE(p.cbx_printfile->isEnabled());
         EXPECT_FALSE(p.cbx_delreportfile->isEnabled());
       },
       {{"targetformat", "2"}, {"printfile", "1"}, {"delreportfile", "1"}}},
      {"a printer that is not installed shows", withFile({{"printer", "Nirgends"}}), false,
       [](frm_mdic_settings& p) { EXPECT_EQ("Nirgends", p.cmb_printer[0]->currentText()); },
       {{"printer", "Nirgends"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    SettingsPageFixture s(c.ini, c.fda);
    c.shown(*s.page);
    // Loading never marks the page unsaved, even when the shown value differs from the stored one.
    EXPECT_FALSE(s.dirty());
    s.page->fkt_saveoption();
    for (const auto& [key, value] : c.saved) EXPECT_EQ(value, s.key("file", key)) << key;
    EXPECT_TRUE(s.test.context.errorLog().empty()) << s.test.context.errorLog();
  }
}

// The English language file supplies the list items and toolbar captions, so the page has four
// formats and three toolbar buttons.
TEST(SettingsBinding, ListItemsAndToolbarTextsComeFromTheTranslatedHiddenLabels) {
  SettingsPageFixture s(std::string("[file]\nlanguage=") + QM_PROGRAM_DIR + "/english.lng\ntargetformat=2\n");
  frm_mdic_settings& p = *s.page;
  ASSERT_EQ(4, p.cmb_targetformat->count());
  EXPECT_EQ("Excel template [.xls]", p.cmb_targetformat->currentText().toStdString());
  EXPECT_EQ("User-defined", p.cmb_targetname->itemText(1).toStdString());
  EXPECT_EQ("Save", p.ucToolbar1->ButtonCaption(2).toStdString());
  EXPECT_EQ("&Undo", p.ucToolbar1->ButtonCaption(3).toStdString());
  EXPECT_EQ(3, p.ucToolbar1->ButtonCount());
}

// With no file, the page shows its defaults, and one save writes every key of the save order.
TEST(SettingsBinding, MissingFileShowsTheDefaultsAndASaveWritesEveryKey) {
  SettingsPageFixture s;
  EXPECT_EQ("$O", s.page->txt_targetname->text());
  EXPECT_EQ("csv", s.page->txt_fileextension->text());
  EXPECT_EQ(0, s.page->cmb_targetformat->currentIndex());
  EXPECT_EQ(0, s.page->cmb_targetname->currentIndex());
  EXPECT_TRUE(s.page->cbx_measurementsinclusive->isChecked());
  s.page->fkt_saveoption();
  const std::map<std::string, std::string> defaults = {
      {"targetformat", "0"}, {"targetname", "0"}, {"targetnameformat", ">$O"}, {"fileextension", "csv"},
      {"row", "1"},          {"col", "1"},        {"measurementsinclusive", "1"}, {"binfilemodus", "0"},
      {"noconversion", "0"}, {"printfile", "0"},  {"printerorientationland", "0"}, {"sourcepath", ""},
      {"runexcelmakro", "0"}, {"excelsourcefilealarmseparate", "0"}};
  // An empty value reads as missing: the file itself shows it was written.
  const std::string text = platform::readWholeFile(s.file()).value_or("");
  for (const auto& [section, key] : settingsSaveOrder()) {
    EXPECT_NE(std::string::npos, text.find("\n" + std::string(key) + "=")) << key;
    if (defaults.count(key)) {
      EXPECT_EQ(defaults.at(key), s.key(section, key) == "<none>" ? "" : s.key(section, key)) << key;
    }
  }
  EXPECT_EQ("0", s.key("userdefined", "TimeSelect"));
}

// Four values out of range. Each control falls back to its default, and later keys still load.
// Under FDA, the bad targetformat is overridden to 2 and gets no log line, so the log holds three
// lines instead of four.
TEST(SettingsBinding, ValueAControlCannotTakeGivesItsDefaultAndTheLoadGoesOn) {
  for (const bool fda : {false, true}) {
    SCOPED_TRACE(fda ? "FDA" : "no FDA");
    auto file = kStored;
    for (auto& [key, value] : file) {
      if (key == "targetformat") value = "7";
      if (key == "noconversion") value = "0";
      if (key == "binfilemodus") value = "5";
      if (key == "runexcelmakro") value = "3";
    }
    auto userdefined = kStoredUserdefined;
    // Index 1 is TimeSelect, given a non-numeric value.
    userdefined[1].second = "x";
    SettingsPageFixture s(iniOf(file, userdefined), fda);
    frm_mdic_settings& p = *s.page;
    EXPECT_EQ(fda ? 2 : 0, p.cmb_targetformat->currentIndex());
    EXPECT_TRUE(p.opt_binfilemodus[0]->isChecked());
    EXPECT_EQ(Qt::Unchecked, p.cbx_runexcelmakro->checkState());
    EXPECT_EQ(Qt::Unchecked, p.cbx_timeselect->checkState());
    // Later keys still loaded.
    EXPECT_EQ("_AM", p.txt_almlsuffix->text());
    EXPECT_EQ("16:30:00", p.txt_timestop->text());
    EXPECT_EQ("1|31|ALL|", p.txt_channels->text());
    EXPECT_EQ(!fda, p.cmb_targetformat->isEnabled());
    EXPECT_EQ(!fda, p.cbx_printfile->isEnabled());
    EXPECT_FALSE(s.dirty());

    const std::string log = s.test.context.errorLog();
    std::vector<std::string> keys = {"[file] binfilemodus \"5\"", "[file] runexcelmakro \"3\"",
                                     "[userdefined] TimeSelect \"x\""};
    if (!fda) keys.insert(keys.begin(), "[file] targetformat \"7\"");
    std::size_t lines = 0;
    // One match is counted per error line, and the total must equal the number of bad keys.
    for (std::size_t at = 0; (at = log.find("fkt_loadoptionfileInForm of Modul mod_fkt", at)) != std::string::npos;
         ++at) {
      ++lines;
    }
    EXPECT_EQ(keys.size(), lines) << log;
    for (const std::string& key : keys) EXPECT_NE(std::string::npos, log.find(key)) << key << "\n" << log;
  }
}

// With the page locked and a wrong password, the save writes nothing. savetoggle stays "0",
// savetogglesvc stays absent, and the edited field shows the stored "Linie 1" again.
TEST(SettingsBinding, WrongPasswordWritesNothingAndShowsTheStoredValues) {
  SettingsPageFixture s(iniOf(kStored, kStoredUserdefined));
  services::OptionFileSettings& options = s.test.context->options;
  options.settingspassword = services::passwordDigest("Geheim!1");
  options.protectionflag = "1";
  options.settingsunlocked = false;
  ASSERT_TRUE(services::sub_saveprotection(*s.test.context, options.settingspassword, true));
  const std::string before = platform::readWholeFile(s.file()).value_or("");

  s.page->txt_userdef1->setText("geändert");
  s.test.passwordPrompt.entries = {{"falsch"}};
  s.page->sub_optionSave();

  EXPECT_EQ(1u, s.test.passwordPrompt.captions.size());
  EXPECT_EQ("Linie 1", s.page->txt_userdef1->text().toStdString());
  EXPECT_EQ("Linie 1", s.key("file", "userdef1"));
  EXPECT_EQ("0", s.key("file", "savetoggle"));
  EXPECT_EQ("<none>", s.key("file", "savetogglesvc"));
  EXPECT_EQ(before, platform::readWholeFile(s.file()).value_or(""));
  EXPECT_FALSE(s.dirty());
}

// The flags are reset to "0" before each of two saves, as the other readers do after reloading, so
// both saves must raise them again.
TEST(SettingsBinding, EverySaveRaisesBothReloadFlags) {
  SettingsPageFixture s(iniOf(kStored, kStoredUserdefined));
  for (int save = 0; save < 2; ++save) {
    SCOPED_TRACE(save);
    // What the scheduler and the service do once they have reloaded.
    s.setKey("file", "savetoggle", "0");
    s.setKey("file", "savetogglesvc", "0");
    s.page->sub_optionSave();
    EXPECT_EQ("1", s.key("file", "savetoggle"));
    EXPECT_EQ("1", s.key("file", "savetogglesvc"));
    EXPECT_EQ("Linie 1", s.key("file", "userdef1"));
    EXPECT_FALSE(s.dirty());
  }
  EXPECT_TRUE(s.test.context.errorLog().empty()) << s.test.context.errorLog();
}

// An edit of the kind the control takes: another text, item, state or option.
void edit(const SettingsBinding& binding) {
  switch (binding.form) {
    case BoundForm::Text:
    case BoundForm::Pattern: {
      auto* field = static_cast<QLineEdit*>(binding.control);
      field->setText(field->text() + "7");
      break;
    }
    case BoundForm::PrinterText:
      static_cast<QComboBox*>(binding.control)->setCurrentText("Labor");
      break;
    case BoundForm::Index: {
      auto* list = static_cast<QComboBox*>(binding.control);
      list->setCurrentIndex(list->currentIndex() == 0 ? 1 : 0);
      break;
    }
    case BoundForm::Check:
    case BoundForm::TriState:
      static_cast<QCheckBox*>(binding.control)->click();
      break;
    case BoundForm::OptionGroup:
      for (QRadioButton* option : binding.options) {
        if (!option->isChecked()) {
          option->setChecked(true);
          break;
        }
      }
      break;
  }
}

// For every binding: edit, see the saved value change and the page marked unsaved, cancel, and see
// both restored, before moving to the next binding.
TEST(SettingsBinding, EveryEditMarksThePageChangedAndACancelShowsTheStoredValues) {
  SettingsPageFixture s(withFile({{"noconversion", "0"}}));
  for (const SettingsBinding& binding : settingsBindings(*s.page)) {
    SCOPED_TRACE(binding.key);
    const std::string stored = savedValue(binding);
    ASSERT_FALSE(s.dirty());
    edit(binding);
    EXPECT_NE(stored, savedValue(binding));
    EXPECT_TRUE(s.dirty());
    s.page->sub_optioncancel();
    EXPECT_FALSE(s.dirty());
    EXPECT_EQ(stored, savedValue(binding));
  }
  // A reload by another part of the program keeps the page's edit.
  s.page->txt_userdef2->setText("Halle C");
  // fkt_loadoptionfile reloads only the context's options and leaves the page's edit and unsaved
  // flag. fkt_loadoptionfileInForm shows the stored value again and clears the flag.
  services::fkt_loadoptionfile(*s.test.context);
  EXPECT_TRUE(s.dirty());
  EXPECT_EQ("Halle C", s.page->txt_userdef2->text());
  s.page->fkt_loadoptionfileInForm();
  EXPECT_FALSE(s.dirty());
  EXPECT_EQ("Halle B", s.page->txt_userdef2->text());
}

}  // namespace
}  // namespace qm::pages
