// The run page's schedule view: what the hour and minute boxes take, which
// fields each mode uses, the [start] section and the login entry, the
// service's effect, the password gate, and the start of the automatic
// operation with its questions.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include "app/controls/visual/uc_toolbar.h"
#include "app/pages/main_window/frm_mdi_main.h"
#include "app/pages/settings_page/settings_look.h"
#include "app/pages/tests/run_page_fixture.h"
#include "app/services/options/settings_protection.h"
#include "app/services/program/autostart_entry.h"

namespace qm::pages {
namespace {

// Exercises the run page's schedule view through RunPageFixture, which builds the page from
// option-file text and exposes the runtime flags, stored keys, login entry, status list and
// scripted prompters. Each test drives the widgets directly with key clicks, index changes and
// button clicks, then checks the widget state together with what reached the option file or the
// fake context. StartWindow places the run page in a real main window next to a settings page that
// records its saves and cancels, so the start button's unsaved-changes question can be followed
// across both pages. The count helper supports the one-error-line checks on the log.
constexpr int kInterval = 7;
constexpr std::int32_t kStartButton = 5;

// Counts non-overlapping matches, because each search resumes after the whole match: "aaaa"
// searched for "aa" gives 2, not 3.
std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++n;
  return n;
}

// The whole table runs on one page, and setText replaces the previous case's text. Per key, the
// hour is clamped to 23 and the minute to 59, and non-digits are dropped with the caret left where
// it was. In interval mode, typing "0" becomes "1" with the caret at 1, and the following "5" is
// inserted there, so "05" turns into "15".
TEST(RunPageSchedule, HourAndMinuteTakeDigitsUpToTheirLimit) {
  RunPageFixture r;
  frm_mdic_run& p = *r.page;
  // before and caret set the starting text and cursor, typed is sent key by key, and after and
  // caretAfter are the expected text and cursor.
  const struct {
    bool minute;
    int mode;
    const char* before;
    int caret;
    const char* typed;
    const char* after;
    int caretAfter;
  } cases[] = {
      {false, 1, "", 0, "37", "23", 2},
      {false, 1, "", 0, "19", "19", 2},
      {false, 1, "1", 1, "x", "1", 1},
      {false, 1, "1", 0, "x", "1", 0},
      {true, 1, "", 0, "75", "59", 2},
      {true, 1, "4", 1, "#", "4", 1},
      {true, 1, "", 0, "0", "0", 1},
      {true, kInterval, "", 0, "0", "1", 1},
      {true, kInterval, "", 0, "05", "15", 2},
      {true, 0, "", 0, "00", "00", 2},
  };
  for (const auto& c : cases) {
    QLineEdit* box = c.minute ? p.txt_optionautoshedulerminute : p.txt_optionautoshedulerhour;
    SCOPED_TRACE(box->objectName().toStdString() + " mode " + std::to_string(c.mode) + " \"" + c.before + "\" + " +
                 c.typed);
    // The mode is set before the text because entering interval mode can rewrite the minute box,
    // as the next test shows.
    p.cmb_optionautosheduler->setCurrentIndex(c.mode);
    box->setText(c.before);
    box->setCursorPosition(c.caret);
    // keyClicks sends one key event per character, so the limit applies after each key: "3" is
    // kept, and then "37" is clamped to "23".
    QTest::keyClicks(box, c.typed);
    EXPECT_EQ(c.after, box->text().toStdString());
    EXPECT_EQ(c.caretAfter, box->cursorPosition());
  }
  // Typing marks the page unsaved. This is checked once, after all cases, because each case only
  // adds edits.
  EXPECT_TRUE(r.runtime().runpagedirty);
  EXPECT_TRUE(r.test.context.errorLog().empty()) << r.test.context.errorLog();
}

// The zero-to-one rewrite happens only when the user switches to interval mode. A stored
// "sheduler=7" with "minute=0" loads unchanged and does not mark the page unsaved.
TEST(RunPageSchedule, IntervalTurnsAZeroMinuteIntoOneButALoadedZeroStays) {
  RunPageFixture r("sheduler=1\nminute=0\n");
  frm_mdic_run& p = *r.page;
  EXPECT_EQ("0", p.txt_optionautoshedulerminute->text());
  p.cmb_optionautosheduler->setCurrentIndex(kInterval);
  EXPECT_EQ("1", p.txt_optionautoshedulerminute->text());
  // A non-zero minute survives leaving interval mode and entering it again, so only a zero is
  // rewritten.
  p.txt_optionautoshedulerminute->setText("25");
  p.cmb_optionautosheduler->setCurrentIndex(1);
  p.cmb_optionautosheduler->setCurrentIndex(kInterval);
  EXPECT_EQ("25", p.txt_optionautoshedulerminute->text());

  RunPageFixture loaded("sheduler=7\nminute=0\n");
  EXPECT_EQ(kInterval, loaded.page->cmb_optionautosheduler->currentIndex());
  EXPECT_EQ("0", loaded.page->txt_optionautoshedulerminute->text());
  EXPECT_FALSE(loaded.runtime().runpagedirty);
}

// The rows state whether the weekday, hour and minute fields are on for each mode. The final row
// returns to mode 0 after mode 6 has switched all three off, to check that they switch back on.
TEST(RunPageSchedule, ModeEnablesTheFieldsItUsesAndTheKindThePattern) {
  RunPageFixture r;
  frm_mdic_run& p = *r.page;
  const struct {
    int mode;
    bool weekday, hour, minute;
  } modes[] = {{0, true, true, true},    {1, false, true, true},  {2, false, false, true},
               {3, false, true, true},   {4, false, true, true},  {5, false, true, true},
               {6, false, false, false}, {7, false, false, true}, {0, true, true, true}};
  // A field that is on has colourW as its background and its label colourT as its text colour. A
  // field that is off shows colourF and colourG, so the enabled state and both colours are checked
  // together.
  const auto expectOn = [](const QLabel& label, const QWidget& field, bool on) {
    EXPECT_EQ(on, field.isEnabled()) << field.objectName().toStdString();
    EXPECT_EQ(on ? colourW() : colourF(), backgroundOf(field)) << field.objectName().toStdString();
    EXPECT_EQ(on ? colourT() : colourG(), textColourOf(label)) << label.objectName().toStdString();
  };
  for (const auto& m : modes) {
    SCOPED_TRACE("mode " + std::to_string(m.mode));
    p.cmb_optionautosheduler->setCurrentIndex(m.mode);
    expectOn(*p.lbl_weekday, *p.cmb_optionautoshedulerday, m.weekday);
    expectOn(*p.lbl_hour, *p.txt_optionautoshedulerhour, m.hour);
    expectOn(*p.lbl_optionautoshedulerminute, *p.txt_optionautoshedulerminute, m.minute);
  }
  // Only kind 3 enables the user-defined pattern box. The closing 1 checks that it is switched off
  // again after 3.
  for (const int kind : {0, 1, 2, 3, 1}) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    p.cmb_filetyp->setCurrentIndex(kind);
    expectOn(*p.lbl_filetypeuserdef, *p.txt_filetypuserdef, kind == 3);
  }
  // The lists hold their translated items and take no typing.
  EXPECT_EQ(8, p.cmb_optionautosheduler->count());
  // Seven weekday items and four file kinds. Index kInterval holds the interval item, which fixes
  // the constant at 7.
  EXPECT_EQ(7, p.cmb_optionautoshedulerday->count());
  EXPECT_EQ(4, p.cmb_filetyp->count());
  EXPECT_EQ("Intervall", p.cmb_optionautosheduler->itemText(kInterval));
  for (const QComboBox* list : {p.cmb_optionautosheduler, p.cmb_optionautoshedulerday, p.cmb_filetyp}) {
    EXPECT_FALSE(list->isEditable());
  }
}

// Round trip: load every [start] key, edit each field, save through toolbar button 2, find each
// value in the file, and see the login entry created. Unchecking the box and saving again writes
// "0" and removes the entry.
TEST(RunPageSchedule, StartSectionRoundTripMakesAndRemovesTheLoginEntry) {
  RunPageFixture r("sheduler=0\nday=3\nhour=6\nminute=45\nautostart=0\nfiletyp=3\nfiletypuserdef=*.qnd\n");
  frm_mdic_run& p = *r.page;
  EXPECT_EQ(0, p.cmb_optionautosheduler->currentIndex());
  EXPECT_EQ("Mittwoch", p.cmb_optionautoshedulerday->currentText());
  EXPECT_EQ("6", p.txt_optionautoshedulerhour->text());
  EXPECT_EQ("45", p.txt_optionautoshedulerminute->text());
  EXPECT_FALSE(p.cbx_autostartwindows->isChecked());
  EXPECT_EQ(3, p.cmb_filetyp->currentIndex());
  EXPECT_TRUE(p.txt_filetypuserdef->isEnabled());
  EXPECT_EQ("*.qnd", p.txt_filetypuserdef->text());
  EXPECT_FALSE(r.runtime().runpagedirty);
  // With no service installed, the start button is shown and usable.
  EXPECT_EQ("Start", p.ucToolbar1->ButtonCaption(kStartButton));
  EXPECT_TRUE(p.ucToolbar1->ButtonEnabled(kStartButton));

  p.cmb_optionautosheduler->setCurrentIndex(4);
  p.cmb_optionautoshedulerday->setCurrentIndex(6);
  // The hour is cleared to check that an empty value is still written, as "hour=".
  p.txt_optionautoshedulerhour->clear();
  p.txt_optionautoshedulerminute->setText("5");
  p.cbx_autostartwindows->setChecked(true);
  p.cmb_filetyp->setCurrentIndex(2);
  p.txt_filetypuserdef->setText("*.lds");
  EXPECT_TRUE(r.runtime().runpagedirty);
  // The reload flag is set to "0" first, so the save raising it to "1" can be seen.
  r.setKey("file", "savetogglesvc", "0");
  p.ucToolbar1_ButtonClick(2);

  const std::pair<const char*, const char*> written[] = {{"sheduler", "4"}, {"day", "6"},     {"hour", ""},
                                                         {"minute", "5"},   {"autostart", "1"}, {"filetyp", "2"},
                                                         {"filetypuserdef", "*.lds"}};
  // Each key is searched for as "key=value\n" in the raw file, which also catches an empty hour
  // that a key lookup could not tell apart from a missing one.
  const std::string saved = platform::readWholeFile(r.file()).value_or("");
  for (const auto& [key, value] : written) {
    EXPECT_NE(std::string::npos, saved.find(std::string(key) + "=" + value + "\n")) << key << "\n" << saved;
  }
  EXPECT_EQ("1", r.key("file", "savetogglesvc"));
  EXPECT_TRUE(r.loginEntry());
  EXPECT_FALSE(r.runtime().runpagedirty);
  // The reload shows the empty hour as the loader gives it.
  EXPECT_EQ("1", p.txt_optionautoshedulerhour->text());

  p.cbx_autostartwindows->setChecked(false);
  // Calls the save directly instead of through the toolbar, to show that the same path handles the
  // login entry.
  p.sub_optionSave();
  EXPECT_EQ("0", r.key("start", "autostart"));
  EXPECT_FALSE(r.loginEntry());
  EXPECT_TRUE(r.test.context.errorLog().empty()) << r.test.context.errorLog();
}

// The setup callback installs the service and creates the login entry. After the load, the page
// hides the start controls and shows the autostart box unchecked even though the file holds 1.
// This leaves the page unsaved, so a save writes "0" and removes the entry.
TEST(RunPageSchedule, InstalledServiceHidesTheStartAndTheSaveRemovesTheLoginEntry) {
  RunPageFixture r("autostart=1\n", [](RunPageFixture& f) {
    f.test.context.serviceControl().installed = true;
    services::fkt_reg_autostart(*f.test.context, true);
  });
  frm_mdic_run& p = *r.page;
  ASSERT_TRUE(r.loginEntry());
  EXPECT_TRUE(r.runtime().serviceinstalled);
  EXPECT_TRUE(p.cmd_startauto->isHidden());
  EXPECT_TRUE(p.cbx_autostartwindows->isHidden());
  EXPECT_FALSE(p.cbx_autostartwindows->isChecked());
  EXPECT_TRUE(r.runtime().runpagedirty);
  EXPECT_FALSE(p.ucToolbar1->ButtonEnabled(kStartButton));
  // Showing the auto frame again resets the start button: enabling it while the manual frame is
  // shown does not survive the switch back.
  p.ShowFrame("fra_manu");
  p.ucToolbar1->setButtonEnabled(kStartButton, true);
  p.ShowFrame("fra_auto");
  EXPECT_FALSE(p.ucToolbar1->ButtonEnabled(kStartButton));

  p.sub_optionSave();
  EXPECT_EQ("0", r.key("start", "autostart"));
  EXPECT_FALSE(r.loginEntry());
  EXPECT_FALSE(r.runtime().runpagedirty);
}

// Each case replaces one key of an otherwise valid [start] text with an index outside its list.
// That list falls back to index 0, the other keys still load, and the log gains exactly one line
// naming the section, key and value.
TEST(RunPageSchedule, StoredIndexOutsideItsListGivesTheDefaultAndOneErrorLine) {
  const struct {
    const char* key;
    const char* value;
  } cases[] = {{"sheduler", "8"}, {"sheduler", "-1"}, {"day", "7"}, {"filetyp", "4"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    std::string start;
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"sheduler", "2"}, {"day", "5"}, {"hour", "7"}, {"minute", "30"}, {"filetyp", "1"},
             {"filetypuserdef", "*.vev"}}) {
      // Builds lines such as "sheduler=2\nday=5\n…", with the case's value swapped in, for example
      // "day=7".
      start += key + "=" + (key == c.key ? c.value : value) + "\n";
    }
    RunPageFixture r(start);
    frm_mdic_run& p = *r.page;
    // The expected index is 0 for the bad key and the stored index for every other key.
    const auto index = [&](const char* key, int stored) { return std::string(c.key) == key ? 0 : stored; };
    EXPECT_EQ(index("sheduler", 2), p.cmb_optionautosheduler->currentIndex());
    EXPECT_EQ(index("day", 5), p.cmb_optionautoshedulerday->currentIndex());
    EXPECT_EQ(index("filetyp", 1), p.cmb_filetyp->currentIndex());
    // The load goes on past the bad key.
    EXPECT_EQ("7", p.txt_optionautoshedulerhour->text());
    EXPECT_EQ("30", p.txt_optionautoshedulerminute->text());
    EXPECT_EQ("*.vev", p.txt_filetypuserdef->text());
    EXPECT_FALSE(r.runtime().runpagedirty);
    const std::string log = r.test.context.errorLog();
    // Exactly one error line for the single bad key, so a load that logs the same failure twice
    // would fail here.
    EXPECT_EQ(1u, count(log, "fkt_loadoptionfileInForm of Modul mod_fkt")) << log;
    EXPECT_NE(std::string::npos, log.find(std::string("[start] ") + c.key + " \"" + c.value + "\"")) << log;
  }
}

// Protection is on and the page is locked, and one wrong password is entered. The save is refused,
// the file stays byte-for-byte the same, and the hour reloads to 6. The settings page's unsaved
// flag is left alone.
TEST(RunPageSchedule, WrongPasswordDropsTheEditsAndTheReloadKeepsTheSettingsFlag) {
  RunPageFixture r("hour=6\n");
  services::OptionFileSettings& options = r.test.context->options;
  options.settingspassword = services::passwordDigest("Geheim!1");
  options.protectionflag = "1";
  options.settingsunlocked = false;
  // The protection is written before the snapshot, so the byte comparison includes it.
  ASSERT_TRUE(services::sub_saveprotection(*r.test.context, options.settingspassword, true));
  const std::string before = platform::readWholeFile(r.file()).value_or("");

  r.page->txt_optionautoshedulerhour->setText("9");
  r.runtime().settingsdirty = true;
  r.test.passwordPrompt.entries = {{"falsch"}};
  r.page->sub_optionSave();

  // One prompt caption shows that the wrong password was asked for only once, with no retry.
  EXPECT_EQ(1u, r.test.passwordPrompt.captions.size());
  EXPECT_EQ("6", r.page->txt_optionautoshedulerhour->text());
  EXPECT_EQ(before, platform::readWholeFile(r.file()).value_or(""));
  EXPECT_FALSE(r.runtime().runpagedirty);
  EXPECT_TRUE(r.runtime().settingsdirty);
}

// Toolbar button 3 reloads the stored values. A folder key pointing to a missing folder then gives
// one OK-only warning. The "gone/$YYYY" case gives no warning even though its parent is missing.
TEST(RunPageSchedule, UndoReloadsTheStoredValuesAndWarnsOfMissingFolders) {
  const struct {
    const char* key;
    const char* folder;  // below the test folder; none: as made
    bool warned;
  } cases[] = {{nullptr, nullptr, false},
               {"targetpath", "gone", true},
               {"targetpath", "gone/$YYYY", false},
               {"sourcepath", "gone", true},
               {"targetpathsourcefile", "gone", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key ? std::string(c.key) + "=" + c.folder : "all there");
    RunPageFixture r("hour=6\n");
    // folderOf gives a path below the test folder, which is written into the [file] section.
    if (c.key) r.setKey("file", c.key, r.folderOf(c.folder));
    r.page->txt_optionautoshedulerhour->setText("9");
    // An answer is scripted only when a warning is expected, and the count assertion catches any
    // unexpected prompt.
    if (c.warned) r.test.prompter.answers = {vbOK};
    r.page->ucToolbar1_ButtonClick(3);

    EXPECT_EQ("6", r.page->txt_optionautoshedulerhour->text());
    EXPECT_FALSE(r.runtime().runpagedirty);
    ASSERT_EQ(c.warned ? 1u : 0u, r.test.prompter.calls.size());
    if (c.warned) {
      EXPECT_EQ("Die Einstellungen nennen Ordner, die es nicht gibt. Bitte prüfen Sie die Einstellungen.",
                r.test.prompter.calls[0].prompt);
      EXPECT_EQ(vbOKOnly, r.test.prompter.calls[0].style);
    }
  }
}

// The run page in a main window beside a settings page that records its
// saves and reloads, each with the hour the option file held then.
struct StartWindow {
  // Its save and cancel only record the call, together with the hour in the option file at that
  // moment, and clear settingsdirty. Its load and save hooks do nothing, so the file changes only
  // through the run page. The fra_properties frame lets ShowForm find the frame it names.
  class SettingsPage : public EditingPage {
   public:
    SettingsPage(StartWindow& owner) : EditingPage(owner.r.test.services, "frm_mdic_settings"), owner_(owner) {
      auto* frame = new QWidget(this);
      frame->setObjectName("fra_properties");
      addFrame(*frame);
    }
    void sub_optionSave() override { record("save"); }
    void sub_optioncancel() override { record("cancel"); }
    void fkt_saveoption() override {}
    void fkt_loadoptionfileInForm() override {}
    void sub_checkallpath() override {}

   private:
    void record(const std::string& what) {
      // The recorded hour shows the order: "save 6" means the settings page saved before the run
      // page wrote its 9.
      owner_.settingsCalls.push_back(what + " " + owner_.r.key("start", "hour"));
      owner_.r.runtime().settingsdirty = false;
    }
    StartWindow& owner_;
  };

  // The fixture's own page is dropped, and both pages are created through the window's form table.
  // The settings page is shown first, so it is already loaded when the run page asks about it.
  StartWindow() : r("hour=6\n") {
    // The run page of the window, not the fixture's.
    r.page.reset();
    FormTable forms;
    forms["frm_mdic_settings"] = [this] { return std::make_unique<SettingsPage>(*this); };
    forms["frm_mdic_run"] = [this] { return std::make_unique<frm_mdic_run>(r.test.services); };
    window = std::make_unique<frm_mdi_main>(r.test.services, forms);
    window->ShowForm("frm_mdic_settings fra_properties");
    window->ShowForm("frm_mdic_run fra_auto");
    // dynamic_cast gives null if the loaded page has another type, which each test asserts
    // against.
    page = dynamic_cast<frm_mdic_run*>(window->pages().loadedPages("frm_mdic_run").at(0));
  }

  RunPageFixture r;
  std::vector<std::string> settingsCalls;
  std::unique_ptr<frm_mdi_main> window;
  frm_mdic_run* page = nullptr;
};

// Whenever something is unsaved, one question is asked. Yes saves, no drops the edits, and cancel
// keeps everything and does not hand over. For run and settings both unsaved with yes, the
// settings page saves while the file still holds 6, giving "save 6", and then the run page writes
// 9.
TEST(RunPageSchedule, StartAsksAboutUnsavedEditsThenHandsOver) {
  const struct {
    bool runDirty;
    bool settingsDirty;
    int answer;  // 0: no question
    const char* hourAfter;
    std::vector<std::string> settingsCalls;
  } cases[] = {
      {false, false, 0, "6", {}},
      {true, false, vbYes, "9", {}},
      {true, false, vbNo, "6", {}},
      {false, true, vbYes, "6", {"save 6"}},
      {false, true, vbNo, "6", {"cancel 6"}},
      // The run page's save saves the settings page first, once.
      {true, true, vbYes, "9", {"save 6"}},
      {true, true, vbNo, "6", {"cancel 6"}},
      {true, true, vbCancel, "9", {}},
      {true, false, vbCancel, "9", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.runDirty) + std::to_string(c.settingsDirty) + " answer " + std::to_string(c.answer));
    StartWindow w;
    ASSERT_TRUE(w.page);
    frm_mdic_run& p = *w.page;
    if (c.runDirty) p.txt_optionautoshedulerhour->setText("9");
    w.r.runtime().settingsdirty = c.settingsDirty;
    // The page is unlocked first, so the hand-over can be seen locking it again.
    w.r.test.context->options.settingsunlocked = true;
    if (c.answer) w.r.test.prompter.answers = {c.answer};
    p.cmd_startauto->click();

    EXPECT_EQ(c.answer ? 1u : 0u, w.r.test.prompter.calls.size());
    EXPECT_EQ(c.settingsCalls, w.settingsCalls);
    // The file holds 9 only when the run page had edits and the answer was yes.
    EXPECT_EQ(c.answer == vbYes && c.runDirty ? "9" : "6", w.r.key("start", "hour"));
    EXPECT_EQ(c.hourAfter, p.txt_optionautoshedulerhour->text().toStdString());
    // Any answer other than cancel hands over once, deactivates the run page, locks the settings
    // and clears both unsaved flags. Cancel leaves all of these as they were.
    const bool handedOver = c.answer != vbCancel;
    EXPECT_EQ(handedOver ? 1 : 0, w.r.handOvers);
    EXPECT_EQ(!handedOver, w.r.runtime().runpageactive);
    EXPECT_EQ(!handedOver, w.r.test.context->options.settingsunlocked);
    EXPECT_EQ(handedOver ? false : c.settingsDirty, w.r.runtime().settingsdirty);
    EXPECT_EQ(handedOver ? false : c.runDirty, w.r.runtime().runpagedirty);
  }
}

// Removing the "in" folder before the load makes start fail. The same text appears as a critical
// OK message and as the only status line, and there is no hand-over, so the page stays active and
// unlocked.
TEST(RunPageSchedule, StartWithoutTheSourceFolderShowsTheErrorAndStays) {
  RunPageFixture r({}, [](RunPageFixture& f) { std::filesystem::remove(f.folderOf("in")); });
  r.test.context->options.settingsunlocked = true;
  r.test.prompter.answers = {vbOK};
  r.page->ucToolbar1_ButtonClick(kStartButton);

  const std::string error = "Das Quellverzeichnis existiert nicht! Der Vorgang wird abgebrochen.";
  ASSERT_EQ(1u, r.test.prompter.calls.size());
  EXPECT_EQ(error, r.test.prompter.calls[0].prompt);
  EXPECT_EQ(vbOKOnly | vbCritical, r.test.prompter.calls[0].style);
  ASSERT_EQ(1, r.statusList().count());
  EXPECT_EQ(error, r.statusList().item(0)->text().toStdString());
  EXPECT_EQ(0, r.handOvers);
  EXPECT_TRUE(r.runtime().runpageactive);
  EXPECT_TRUE(r.test.context->options.settingsunlocked);
}

}  // namespace
}  // namespace qm::pages
