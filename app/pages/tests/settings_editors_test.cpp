// The settings page's editors: the enabling rules by value, the input
// filters, the element, channel and print-page insertions, the same-folder
// message and the path marks.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "app/controls/visual/b8_grad_line.h"
#include "app/pages/settings_page/settings_look.h"
#include "app/pages/tests/settings_page_fixture.h"
#include "app/services/forms/translate_form.h"

namespace qm::pages {
namespace {

// A control's state as the rules set it: enabled or not, and its colour
// (background of a field, text of a caption).
struct Look {
  bool enabled;
  QColor colour;
};

// Compares colours by their hex name, so a failing expectation prints readable text and any alpha
// difference is ignored.
std::string describe(const QColor& colour) { return colour.name().toStdString(); }

// An enabled field must have the colourW background and a disabled one colourF; `name` only labels
// the failure message.
void expectField(const QWidget& field, bool enabled, const char* name) {
  EXPECT_EQ(enabled, field.isEnabled()) << name;
  EXPECT_EQ(describe(enabled ? colourW() : colourF()), describe(backgroundOf(field))) << name;
}

// Checks only the caption's text colour (colourT when enabled, colourG otherwise), not whether the
// caption widget itself is enabled.
void expectCaption(const QWidget& caption, bool enabled, const char* name) {
  EXPECT_EQ(describe(enabled ? colourT() : colourG()), describe(textColourOf(caption))) << name;
}

// Selects `index` so that its rule runs, from another index first.
void chooseKind(frm_mdic_settings& p, int index) {
  // Selecting the index that is already current emits no change signal, so the box first moves to
  // a different index; for index 0 it goes to 1 and back, for any other index it goes to 0 first,
  // and the kind rule then runs once for `index`.
  p.cmb_targetformat->setCurrentIndex(index == 0 ? 1 : 0);
  p.cmb_targetformat->setCurrentIndex(index);
}

// Each row lists, for one output kind, which control groups the kind rule enables; kinds 0 and 3
// expect identical results, and kind 2 is the only one that enables the template controls.
TEST(SettingsEditors, OutputKindRule) {
  const struct {
    int kind;
    bool channels, templateFile, printing, orientation, rowColumn, extension;
  } rules[] = {
      {0, true, false, true, true, true, true},
      {1, true, false, false, false, true, false},
      {2, false, true, true, false, false, false},
      {3, true, false, true, true, true, true},
  };
  SettingsPageFixture s;
  frm_mdic_settings& p = *s.page;
  for (const auto& r : rules) {
    SCOPED_TRACE(r.kind);
    chooseKind(p, r.kind);
    // Every channel button follows the same flag as the channel caption and field.
    for (QPushButton* button : p.cmd_channels) EXPECT_EQ(r.channels, button->isEnabled());
    expectCaption(*p.lbl_channels, r.channels, "lbl_channels");
    expectField(*p.txt_channels, r.channels, "txt_channels");
    expectField(*p.txt_excelsourcefile, r.templateFile, "txt_excelsourcefile");
    EXPECT_EQ(r.templateFile, p.cmd_excelsourcefile->isEnabled());
    expectCaption(*p.lbl_excelsourcefile, r.templateFile, "lbl_excelsourcefile");
    EXPECT_EQ(r.templateFile, p.cbx_excelsourcefileAlarm->isEnabled());
    expectCaption(*p.cbx_excelsourcefileAlarm, r.templateFile, "cbx_excelsourcefileAlarm");
    // The print box is enabled for kinds 0, 2 and 3 and disabled for kind 1, without being checked
    // here.
    EXPECT_EQ(r.printing, p.cbx_printfile->isEnabled());
    expectCaption(*p.lbl_printerorientation, r.orientation, "lbl_printerorientation");
    for (QRadioButton* option : p.opt_printerorientation) EXPECT_EQ(r.orientation, option->isEnabled());
    expectCaption(*p.lbl_rowcolsample, r.rowColumn, "lbl_rowcolsample");
    expectCaption(*p.lbl_row, r.rowColumn, "lbl_row");
    expectCaption(*p.lbl_col, r.rowColumn, "lbl_col");
    expectField(*p.txt_row, r.rowColumn, "txt_row");
    expectField(*p.txt_col, r.rowColumn, "txt_col");
    // The macro box has no column of its own and follows the template flag, so it is enabled only
    // for kind 2.
    EXPECT_EQ(r.templateFile, p.cbx_runexcelmakro->isEnabled());
    expectCaption(*p.lbl_fileextension, r.extension, "lbl_fileextension");
    expectField(*p.txt_fileextension, r.extension, "txt_fileextension");
  }
}

// After the kind is chosen, the print box is toggled last; the table expects orientation only
// while printing with kinds 0 and 3, and the print-page controls only while printing with kind 2.
TEST(SettingsEditors, PrintingRuleByOutputKind) {
  const struct {
    int kind;
    bool printing;
    bool orientation, pages;
  } rules[] = {
      {0, true, true, false}, {3, true, true, false}, {2, true, false, true},
      {0, false, false, false}, {2, false, false, false},
  };
  SettingsPageFixture s;
  frm_mdic_settings& p = *s.page;
  for (const auto& r : rules) {
    SCOPED_TRACE(std::to_string(r.kind) + (r.printing ? " printing" : " not printing"));
    chooseKind(p, r.kind);
    // Setting the opposite state first makes the following setChecked a real change, so the print
    // rule runs even when the box already held `r.printing`.
    p.cbx_printfile->setChecked(!r.printing);
    p.cbx_printfile->setChecked(r.printing);
    EXPECT_EQ(r.printing, p.cbx_printfile2->isEnabled());
    EXPECT_EQ(r.printing, p.cbx_delreportfile->isEnabled());
    for (QComboBox* box : p.cmb_printer) expectField(*box, r.printing, "cmb_printer");
    for (QLabel* label : p.lbl_selectprinter) expectCaption(*label, r.printing, "lbl_selectprinter");
    for (QRadioButton* option : p.opt_printerorientation) EXPECT_EQ(r.orientation, option->isEnabled());
    expectCaption(*p.lbl_printerorientation, r.orientation, "lbl_printerorientation");
    expectField(*p.txt_printpage, r.pages, "txt_printpage");
    EXPECT_EQ(r.pages, p.cmd_printpageaddpipe->isEnabled());
    expectCaption(*p.lbl_printpage, r.pages, "lbl_printpage");
  }
}

TEST(SettingsEditors, XlsOutputUnchecksPrintingAndCsvOnlyEnablesItAgain) {
  // The option file starts with printing on, printer Office (one of the fixture's two installed
  // printers) and output kind 0.
  SettingsPageFixture s("[file]\nprinter=Office\nprintfile=1\ntargetformat=0\n");
  frm_mdic_settings& p = *s.page;
  ASSERT_TRUE(p.cbx_printfile->isChecked());
  // Switching to kind 1 clears the print box as well as disabling it, and takes the printers and
  // the delete box down with it.
  p.cmb_targetformat->setCurrentIndex(1);
  EXPECT_FALSE(p.cbx_printfile->isChecked());
  EXPECT_FALSE(p.cbx_printfile->isEnabled());
  for (QComboBox* box : p.cmb_printer) EXPECT_FALSE(box->isEnabled());
  EXPECT_FALSE(p.cbx_delreportfile->isEnabled());
  // Returning to kind 0 re-enables the print box but does not restore its earlier check.
  p.cmb_targetformat->setCurrentIndex(0);
  EXPECT_TRUE(p.cbx_printfile->isEnabled());
  EXPECT_FALSE(p.cbx_printfile->isChecked());
  // Without printing, CSV offers the orientation; the printers stay off.
  for (QRadioButton* option : p.opt_printerorientation) EXPECT_TRUE(option->isEnabled());
  for (QComboBox* box : p.cmb_printer) EXPECT_FALSE(box->isEnabled());
}

TEST(SettingsEditors, NameSourceHandlingAndConvertRules) {
  SettingsPageFixture s;
  frm_mdic_settings& p = *s.page;
  for (const int index : {1, 0}) {
    SCOPED_TRACE(index);
    // Name source 1 enables the name format field, its menu button, the same-name box and the
    // caption; index 0 disables them again.
    p.cmb_targetname->setCurrentIndex(index);
    expectField(*p.txt_targetname, index == 1, "txt_targetname");
    EXPECT_EQ(index == 1, p.cmd_targetnamemenu->isEnabled());
    EXPECT_EQ(index == 1, p.cbx_sourcenamesametarget->isEnabled());
    expectCaption(*p.lbl_targetnameformat, index == 1, "lbl_targetnameformat");
  }
  for (const int index : {1, 2, 0}) {
    SCOPED_TRACE(index);
    p.opt_binfilemodus[index]->setChecked(true);
    // The option index clicked is written straight into the context's binfilemodus value.
    EXPECT_EQ(index, s.test.context->options.binfilemodus);
    expectField(*p.txt_targetpathsourcefile, index == 0, "txt_targetpathsourcefile");
    EXPECT_EQ(index == 0, p.cmd_targetpathsourcefile->isEnabled());
    EXPECT_EQ(index == 0, p.cmd_targetpathsourcefileelements->isEnabled());
    expectCaption(*p.lbl_targetpathsourcefile, index == 0, "lbl_targetpathsourcefile");
  }

  // Moving only: the sources are moved, no output folder, no content panels.
  p.opt_binfilemodus[1]->setChecked(true);
  // Mode 1 was chosen just before, so these checks show that turning conversion off forces the
  // mode back to 0 and locks modes 1 and 2.
  p.opt_noconversion[1]->setChecked(true);
  EXPECT_EQ(1, s.test.context->options.noconversion);
  EXPECT_TRUE(p.opt_binfilemodus[0]->isChecked());
  EXPECT_EQ(0, s.test.context->options.binfilemodus);
  EXPECT_FALSE(p.opt_binfilemodus[1]->isEnabled());
  EXPECT_FALSE(p.opt_binfilemodus[2]->isEnabled());
  expectField(*p.txt_targetpath, false, "txt_targetpath");
  EXPECT_FALSE(p.cmd_targetpath->isEnabled());
  EXPECT_FALSE(p.cmd_targetpathelements->isEnabled());
  expectCaption(*p.lbl_targetpath, false, "lbl_targetpath");
  // The backup folder stays usable because the forced mode is 0.
  expectField(*p.txt_targetpathsourcefile, true, "txt_targetpathsourcefile");
  for (QWidget* panel : {p.frapic_conversion, p.frapic_printer, p.frapic_userdef, p.frapic_insertoption}) {
    EXPECT_TRUE(panel->isHidden()) << panel->objectName().toStdString();
  }
  // Turning conversion back on leaves mode 0 selected but re-enables the other modes, the output
  // folder and the four panels.
  p.opt_noconversion[0]->setChecked(true);
  EXPECT_TRUE(p.opt_binfilemodus[0]->isChecked());
  EXPECT_TRUE(p.opt_binfilemodus[2]->isEnabled());
  expectField(*p.txt_targetpath, true, "txt_targetpath");
  for (QWidget* panel : {p.frapic_conversion, p.frapic_printer, p.frapic_userdef, p.frapic_insertoption}) {
    EXPECT_FALSE(panel->isHidden()) << panel->objectName().toStdString();
  }
}

TEST(SettingsEditors, CheckBoxRules) {
  SettingsPageFixture s;
  frm_mdic_settings& p = *s.page;
  // Partially checked counts as on for the inclusive panel, the time fields and the delete
  // warning, but not for the separate alarm template.
  for (const Qt::CheckState state : {Qt::Checked, Qt::PartiallyChecked, Qt::Unchecked}) {
    SCOPED_TRACE(state);
    const bool on = state != Qt::Unchecked;
    p.cbx_measurementsinclusive->setCheckState(state);
    EXPECT_EQ(on, !p.frapic_measurementsinclusive->isHidden());
    p.cbx_timeselect->setCheckState(state);
    expectField(*p.txt_timestart, on, "txt_timestart");
    expectField(*p.txt_timestop, on, "txt_timestop");
    expectCaption(*p.lbl_timestart, on, "lbl_timestart");
    expectCaption(*p.lbl_timestop, on, "lbl_timestop");
    // Only a checked box uses the separate template; grey does not.
    p.cbx_excelsourcefileAlarm->setCheckState(state);
    const bool separate = state == Qt::Checked;
    expectField(*p.txt_excelsourcefilealarm, separate, "txt_excelsourcefilealarm");
    expectField(*p.txt_almlsuffix, separate, "txt_almlsuffix");
    EXPECT_EQ(separate, p.cmd_excelsourcefilealarm->isEnabled());
    expectCaption(*p.lbl_suffix, separate, "lbl_suffix");
    p.cbx_delreportfile->setCheckState(state);
    // The delete box's text turns red whenever it is checked or grey, and black when unchecked;
    // the warning image is shown in the same cases.
    EXPECT_EQ(describe(on ? colourRed() : QColor(0, 0, 0)), describe(textColourOf(*p.cbx_delreportfile)));
    EXPECT_EQ(on, !p.img_atention->isHidden());
  }
  // A click on a grey box checks it.
  p.cbx_runexcelmakro->setCheckState(Qt::PartiallyChecked);
  // The box is enabled here because a disabled button ignores click().
  p.cbx_runexcelmakro->setEnabled(true);
  // A click on the grey state moves to checked and the next to unchecked; a click never returns
  // the box to grey.
  p.cbx_runexcelmakro->click();
  EXPECT_EQ(Qt::Checked, p.cbx_runexcelmakro->checkState());
  p.cbx_runexcelmakro->click();
  EXPECT_EQ(Qt::Unchecked, p.cbx_runexcelmakro->checkState());
}

TEST(SettingsEditors, RowAndColumnTakeDigitsOnly) {
  SettingsPageFixture s("[file]\nrow=abc\n");
  frm_mdic_settings& p = *s.page;
  // A stored text passes unchanged; only typing is filtered.
  EXPECT_EQ("abc", p.txt_row->text());
  const struct {
    const char* typed;
    const char* expected;
  } cases[] = {{"0", "1"}, {"12a", "12"}, {"x", ""}, {"12345", "1234"}, {"00", "10"}, {"05", "15"}};
  for (QLineEdit* box : {p.txt_row, p.txt_col}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(box->objectName().toStdString() + " " + c.typed);
      box->clear();
      QTest::keyClicks(box, c.typed);
      EXPECT_EQ(c.expected, box->text().toStdString());
    }
    // A paste with anything but digits is refused whole.
    box->setText("2");
    // Moves the caret to the end without selecting, so the paste appends.
    box->end(false);
    QApplication::clipboard()->setText("3x4");
    // "3x4" holds a letter and is refused as a whole; the following "34" is all digits and is
    // appended, giving "234".
    box->paste();
    EXPECT_EQ("2", box->text().toStdString());
    QApplication::clipboard()->setText("34");
    box->paste();
    EXPECT_EQ("234", box->text().toStdString());
  }
  // Neither the typed nor the refused input writes anything to the error log.
  EXPECT_TRUE(s.test.context.errorLog().empty());
}

TEST(SettingsEditors, FileNameCharactersAreRemovedAndTheCaretStays) {
  SettingsPageFixture s("[file]\ntargetnameformat=>a:b\n");
  frm_mdic_settings& p = *s.page;
  // The stored ">a:b" is shown as "a:b": the leading '>' is gone while the ':' that typing would
  // refuse remains.
  EXPECT_EQ("a:b", p.txt_targetname->text());
  // Name source 1 and the checked alarm box enable both edited fields, so the typed keys reach
  // them.
  p.cmb_targetname->setCurrentIndex(1);
  p.cbx_excelsourcefileAlarm->setChecked(true);
  for (QLineEdit* box : {p.txt_targetname, p.txt_almlsuffix}) {
    SCOPED_TRACE(box->objectName().toStdString());
    box->setText("AB");
    box->setCursorPosition(1);
    // Each forbidden character typed at caret 1 is dropped and leaves both the text and the caret
    // where they were.
    for (const char* refused : {":", "/", "\\", "?", "<", ">", "*", "|", "\""}) QTest::keyClicks(box, refused);
    EXPECT_EQ("AB", box->text());
    EXPECT_EQ(1, box->cursorPosition());
    // An allowed character goes in at the caret, which then moves on: "AB" with caret 1 becomes
    // "A$B" with caret 2.
    QTest::keyClicks(box, "$");
    EXPECT_EQ("A$B", box->text());
    EXPECT_EQ(2, box->cursorPosition());
    box->setCursorPosition(3);
    QApplication::clipboard()->setText("x:y|z");
    // Unlike the row and column fields, a paste is not refused whole: ':' and '|' are stripped and
    // "xyz" is appended.
    box->paste();
    EXPECT_EQ("A$Bxyz", box->text());
  }
}

// Returns the first action with this object name, and, when `index` is not negative, whose
// control-index property equals `index`; if none matches it records a non-fatal failure and
// returns nullptr.
QAction* itemOf(QMenu& menu, const char* name, int index = -1) {
  for (QAction* action : menu.actions()) {
    if (action->objectName() != name) continue;
    if (index < 0 || action->property(services::kControlIndexProperty).toInt() == index) return action;
  }
  ADD_FAILURE() << "no item " << name << " " << index;
  return nullptr;
}

TEST(SettingsEditors, ElementsChannelsAndPipesAreInserted) {
  SettingsPageFixture s;
  frm_mdic_settings& p = *s.page;
  // The "fehlt" subfolder is never created, so the path points to a folder that does not exist.
  p.txt_targetpath->setText(QString::fromStdString(s.test.context.folder()) + "/fehlt/");
  p.showElementMenu("txt_targetpath");
  // The menu is hidden right after it is shown; its items are triggered directly.
  p.mnu_elem->hide();
  QAction* hour = itemOf(*p.mnu_elem, "mnu_elem_hour");
  EXPECT_EQ("Stunde                 [HH]", hour->text());
  hour->trigger();
  // The hour item appends "$HH" to the end of the target path.
  EXPECT_TRUE(p.txt_targetpath->text().endsWith("/fehlt/$HH"));
  // The background stays colourW even though the folder is missing, because the path now contains
  // a "$" element, as in the "output pattern" case below.
  EXPECT_EQ(describe(colourW()), describe(backgroundOf(*p.txt_targetpath)));
  p.showElementMenu("txt_targetname");
  p.mnu_elem->hide();
  itemOf(*p.mnu_elem, "mnu_elem_BC2")->trigger();
  // The same menu now inserts into the target name field, which was named when the menu was shown.
  EXPECT_EQ("$O$C2", p.txt_targetname->text());
  // The menu holds 25 actions; subtracting the two separators leaves 23 element items.
  EXPECT_EQ(23, static_cast<int>(p.mnu_elem->actions().size()) - 2);  // two separators

  // Each channel item appends its number and a '|': index 3, then 31, then 3 again, since repeats
  // are kept, and the All item appends "ALL|".
  itemOf(*p.mnu_channels[0], "mnu_channel1", 3)->trigger();
  itemOf(*p.mnu_channels[1], "mnu_channel30", 31)->trigger();
  itemOf(*p.mnu_channels[0], "mnu_channel1", 3)->trigger();
  itemOf(*p.mnu_channels[3], "mnu_channel130All")->trigger();
  EXPECT_EQ("3|31|3|ALL|", p.txt_channels->text());

  p.txt_printpage->setText("AB");
  p.txt_printpage->setCursorPosition(1);
  // Enabled directly so the clicks take effect whatever the kind rules left.
  p.cmd_printpageaddpipe->setEnabled(true);
  p.cmd_printpageaddpipe->click();
  p.cmd_printpageaddpipe->click();
  // Each click inserts '|' at the caret and moves past it, so two clicks at caret 1 turn "AB" into
  // "A||B".
  EXPECT_EQ("A||B", p.txt_printpage->text());
  // An insertion marks the page as changed.
  EXPECT_TRUE(s.dirty());
}

TEST(SettingsEditors, SameFolderMessage) {
  const std::string other = "/data/quelle";
  const struct {
    const char* label;
    std::function<void(frm_mdic_settings&, FakePageDialogs&)> act;
    int expectedMessages;
  } cases[] = {
      {"typed equal", [&](frm_mdic_settings& p, FakePageDialogs&) {
         p.txt_targetpath->setText(QString::fromStdString(other));
         p.txt_sourcepath->clear();
         // Typing one key at a time, the source equals the target only after the final 'e' of the
         // shared prefix, so one message appears; typing "/x" makes them differ again.
         QTest::keyClicks(p.txt_sourcepath, QString::fromStdString(other + "/x"));
       }, 1},
      {"both cleared", [](frm_mdic_settings& p, FakePageDialogs&) {
         p.txt_sourcepath->clear();
         // Both fields end up equal and empty, yet no message appears, so empty paths are not
         // compared.
         p.txt_targetpath->clear();
       }, 0},
      {"chosen equal", [&](frm_mdic_settings& p, FakePageDialogs& d) {
         p.txt_targetpath->setText(QString::fromStdString(other));
         p.txt_sourcepath->setText("/data/alt");
         d.folderAnswers = {QString::fromStdString(other)};
         // The dialog returns the target folder: the message appears and the source field keeps
         // "/data/alt".
         p.cmd_sourcepath_Click();
         EXPECT_EQ("/data/alt", p.txt_sourcepath->text());
       }, 1},
      {"cancelled while the other is empty", [](frm_mdic_settings& p, FakePageDialogs& d) {
         p.txt_targetpath->clear();
         d.folderAnswers = {""};
         // A cancelled dialog returns an empty answer and gives no message.
         p.cmd_sourcepath_Click();
       }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    SettingsPageFixture s;
    // Two OK answers are scripted so that an extra message would still be answered, and the exact
    // count is then checked.
    s.test.prompter.answers = {vbOK, vbOK};
    c.act(*s.page, s.test.dialogs);
    ASSERT_EQ(static_cast<std::size_t>(c.expectedMessages), s.test.prompter.calls.size());
    if (c.expectedMessages > 0) {
      EXPECT_EQ("Ziel- und Quellverzeichniss dürfen nicht identisch sein!", s.test.prompter.calls[0].prompt);
    }
  }
  // A load sets equal folders without a message.
  SettingsPageFixture loaded("[file]\nsourcepath=/data/x\ntargetpath=/data/x\n");
  EXPECT_TRUE(loaded.test.prompter.calls.empty());
}

TEST(SettingsEditors, FolderChoiceFillsTheFieldsAndTheBackupFolder) {
  SettingsPageFixture s;
  frm_mdic_settings& p = *s.page;
  p.txt_targetpath->setText("/alt");
  s.test.dialogs.folderAnswers = {QString::fromStdString(s.test.context.folder())};
  // The dialog opens at the current text and also shows that text as its caption, with showStatus
  // off.
  p.cmd_targetpath_Click();
  ASSERT_EQ(1u, s.test.dialogs.folderCalls.size());
  EXPECT_EQ("/alt", s.test.dialogs.folderCalls[0].initialDir);
  EXPECT_EQ("/alt", s.test.dialogs.folderCalls[0].caption);
  EXPECT_FALSE(s.test.dialogs.folderCalls[0].showStatus);
  EXPECT_EQ(QString::fromStdString(s.test.context.folder()), p.txt_targetpath->text());
  // The chosen folder is also copied into the backup folder field.
  EXPECT_EQ(p.txt_targetpath->text(), p.txt_targetpathsourcefile->text());
  EXPECT_TRUE(s.dirty());
}

TEST(SettingsEditors, MissingPathsAreRed) {
  // This fixture only supplies a folder; the "da" folder and the template file are created there
  // and named by absolute paths, while each case loads its own fixture.
  SettingsPageFixture probe;
  const std::string here = probe.test.context.folder();
  const std::string missing = here + "/fehlt";
  std::filesystem::create_directories(here + "/da");
  std::ofstream(here + "/Vorlage.xltx") << "x";
  const struct {
    const char* label;
    std::string ini;
    // A pointer to member lets each case pick the field to inspect on its own page.
    QLineEdit* frm_mdic_settings::*field;
    bool red;
  } cases[] = {
      {"source missing", "sourcepath=" + missing, &frm_mdic_settings::txt_sourcepath, true},
      {"source there", "sourcepath=" + here + "/da", &frm_mdic_settings::txt_sourcepath, false},
      {"output missing", "targetpath=" + missing, &frm_mdic_settings::txt_targetpath, true},
      {"output pattern", "targetpath=" + missing + "/$YYYY", &frm_mdic_settings::txt_targetpath, false},
      {"backup missing", "targetpathsourcefile=" + missing, &frm_mdic_settings::txt_targetpathsourcefile, true},
      {"template missing, CSV", "targetformat=0\nexcelsourcefile=" + missing,
       &frm_mdic_settings::txt_excelsourcefile, false},
      {"template missing", "targetformat=2\nexcelsourcefile=" + missing, &frm_mdic_settings::txt_excelsourcefile,
       true},
      {"template there", "targetformat=2\nexcelsourcefile=" + here + "/Vorlage.xltx",
       &frm_mdic_settings::txt_excelsourcefile, false},
      {"alarm template missing", "excelsourcefilealarmseparate=1\nexcelsourcefilealarm=" + missing,
       &frm_mdic_settings::txt_excelsourcefilealarm, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    SettingsPageFixture s("[file]\n" + c.ini + "\n");
    QLineEdit* field = s.page.get()->*c.field;
    // A non-red field must show its usual colour: with kind 0 the template field is disabled, so a
    // missing template shows colourF rather than red.
    const QColor expected = c.red ? colourRed() : field->isEnabled() ? colourW() : colourF();
    EXPECT_EQ(describe(expected), describe(backgroundOf(*field)));
  }
}

TEST(SettingsEditors, TimeFieldFocusMarksThePageChanged) {
  // Time selection is on, so the time field is enabled and can take focus.
  SettingsPageFixture s("[userdefined]\nTimeSelect=1\n");
  s.page->show();
  ASSERT_FALSE(s.dirty());
  s.page->txt_timestart->setFocus();
  // The focus change reaches the field only once the event loop runs; the focus alone marks the
  // page changed.
  QApplication::processEvents();
  EXPECT_TRUE(s.dirty());
}

}  // namespace
}  // namespace qm::pages
