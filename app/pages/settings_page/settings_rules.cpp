// What the settings page's controls do while the user edits: the enabling
// rules, the folder checks and choices, the element and channel menus and
// the template choice. Each rule follows its control's change signal, so a
// load runs it exactly for the values that change.
#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include "app/controls/dialogs/common_dialog.h"
#include "app/controls/dialogs/folder_browser.h"
#include "app/controls/visual/b8_grad_line.h"
#include "app/pages/file_preview/file_info_preview.h"
#include "app/pages/settings_page/frm_mdic_settings.h"
#include "app/pages/settings_page/settings_filters.h"
#include "app/pages/settings_page/settings_look.h"
#include "app/services/files/path_tests.h"
#include "app/services/program/program_context.h"

namespace qm::pages {
namespace {

// The values are the target-format combo box's indexes and also the row numbers of kKindRules, in
// the same order; printfile_Rule compares the combo's current index with them.
enum Kind { kCsv = 0, kXls = 1, kTemplate = 2, kCompanyText = 3 };

// What each output kind enables.
struct KindRule {
  bool channels;
  bool templateFile;
  bool printing;
  // Orientation here depends on the kind alone, but printfile_Rule also requires the print box to
  // be checked; rowColumn covers the row and column captions and fields; extension covers the
  // file-extension caption and field.
  bool orientation;
  bool rowColumn;
  bool extension;
};

// One row per Kind, in enum order, indexed by the combo box position. For example, index 2
// (template) turns channels, orientation, row/column and extension off and turns the template file
// and printing on.
constexpr KindRule kKindRules[] = {
    /* CSV */ {true, false, true, true, true, true},
    /* xls */ {true, false, false, false, true, false},
    /* template */ {false, true, true, false, false, false},
    /* company text */ {true, false, true, true, true, true},
};

// The part before '|' is the text the dialog shows; the part after it lists the patterns,
// separated by ';'.
constexpr char kTemplateFilter[] = "Excel File (*.xlt*,*.xls*)|*.xlt*;*.xls*";

// Tests the field's current text as a path, converted to std::string for the path service.
bool exists(const QLineEdit& field) { return services::fkt_pathfileexists(field.text().toStdString()); }

}  // namespace

// Connects each control's change signal to its rule, or only to markChanged. Each call adds every
// connection again, so calling it twice makes every handler run twice.
void frm_mdic_settings::connectRules() {
  // This lambda is shared by every control whose edits have no enabling rule and only mark the
  // settings as changed.
  const auto mark = [this] { markChanged(); };
  connect(cmb_targetformat, &QComboBox::currentIndexChanged, this, &frm_mdic_settings::targetformat_Rule);
  connect(cmb_targetname, &QComboBox::currentIndexChanged, this, &frm_mdic_settings::targetname_Rule);
  // A radio switch raises toggled on both the option turned off and the option turned on.
  // Filtering on "on" makes the rule run once, with the new index.
  for (int i = 0; i < 2; ++i) {
    connect(opt_noconversion[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) noconversion_Rule(i);
    });
    connect(opt_printerorientation[i], &QRadioButton::toggled, this, mark);
  }
  // The same filtering applies to the three bin-file-mode options.
  for (int i = 0; i < 3; ++i) {
    connect(opt_binfilemodus[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) binfilemodus_Rule(i);
    });
  }
  connect(cbx_measurementsinclusive, &QCheckBox::stateChanged, this, &frm_mdic_settings::measurementsinclusive_Rule);
  connect(cbx_timeselect, &QCheckBox::stateChanged, this, &frm_mdic_settings::timeselect_Rule);
  connect(cbx_excelsourcefileAlarm, &QCheckBox::stateChanged, this, &frm_mdic_settings::excelsourcefileAlarm_Rule);
  connect(cbx_delreportfile, &QCheckBox::stateChanged, this, &frm_mdic_settings::delreportfile_Rule);
  connect(cbx_printfile, &QCheckBox::stateChanged, this, &frm_mdic_settings::printfile_Rule);
  // These boxes enable nothing, so checking or unchecking them only marks the change.
  for (QCheckBox* box : {cbx_alarminclusive, cbx_messageinclusive, cbx_scaleinfoinclusive, cbx_operatinloginclusive,
                         cbx_signatureinclusive, cbx_ctrleventinclusive, cbx_pveventinclusive, cbx_runexcelmakro,
                         cbx_sourcenamesametarget, cbx_printfile2}) {
    connect(box, &QCheckBox::stateChanged, this, mark);
  }
  for (QLineEdit* field : {txt_fileextension, txt_userdef1, txt_userdef2, txt_userdef3, txt_userdef4, txt_channels,
                           txt_excelsourcefile, txt_excelsourcefilealarm, txt_timestart, txt_timestop, txt_row,
                           txt_col, txt_targetname, txt_almlsuffix, txt_printpage}) {
    connect(field, &QLineEdit::textChanged, this, mark);
  }
  // The three folder fields are checked on every text change, including text set by a load or by
  // chooseFolder.
  for (QLineEdit* field : {txt_sourcepath, txt_targetpath, txt_targetpathsourcefile}) {
    connect(field, &QLineEdit::textChanged, this, [this, field] { folderField_Check(field); });
  }
  for (QComboBox* box : cmb_printer) connect(box, &QComboBox::currentTextChanged, this, mark);
  // textEdited is raised only by typing, not by setText, so values that a load or the page sets
  // pass through without these filters.
  for (QLineEdit* box : {txt_row, txt_col}) {
    connect(box, &QLineEdit::textEdited, this, [box] { atLeastOne(*box); });
  }
  for (QLineEdit* box : {txt_targetname, txt_almlsuffix}) {
    connect(box, &QLineEdit::textEdited, this, [box] { withoutFileNameCharacters(*box); });
  }
  // The page object itself filters the events of the two time fields.
  for (QLineEdit* field : {txt_timestart, txt_timestop}) field->installEventFilter(this);

  connect(cmd_sourcepath, &QPushButton::clicked, this, &frm_mdic_settings::cmd_sourcepath_Click);
  connect(cmd_targetpath, &QPushButton::clicked, this, &frm_mdic_settings::cmd_targetpath_Click);
  connect(cmd_targetpathsourcefile, &QPushButton::clicked, this, &frm_mdic_settings::cmd_targetpathsourcefile_Click);
  connect(cmd_excelsourcefile, &QPushButton::clicked, this, &frm_mdic_settings::cmd_excelsourcefile_Click);
  connect(cmd_excelsourcefilealarm, &QPushButton::clicked, this, &frm_mdic_settings::cmd_excelsourcefilealarm_Click);
  connect(cmd_printpageaddpipe, &QPushButton::clicked, this, &frm_mdic_settings::cmd_printpageaddpipe_Click);
  // The element menu is shared by three fields, so each button tells showElementMenu, by object
  // name, which field receives the token.
  connect(cmd_targetnamemenu, &QPushButton::clicked, this, [this] { showElementMenu("txt_targetname"); });
  connect(cmd_targetpathelements, &QPushButton::clicked, this, [this] { showElementMenu("txt_targetpath"); });
  connect(cmd_targetpathsourcefileelements, &QPushButton::clicked, this,
          [this] { showElementMenu("txt_targetpathsourcefile"); });
  // Each channel button opens the menu at the same index, so mnu_channels needs an entry for every
  // index of cmd_channels.
  for (std::size_t i = 0; i < cmd_channels.size(); ++i) {
    connect(cmd_channels[i], &QPushButton::clicked, this, [this, i] { mnu_channels[i]->popup(QCursor::pos()); });
  }
}

// Sets the dirty flag in the shared runtime context. Every rule calls it first, even when the
// index it receives is rejected.
void frm_mdic_settings::markChanged() { services_.context.runtime.settingsdirty = true; }

// An index outside the table, such as -1 from an emptied combo, only marks the change. For
// example, index 1 (xls) unchecks and disables printing and disables the template and extension
// controls, while channels and row/column stay enabled.
void frm_mdic_settings::targetformat_Rule(int index) {
  markChanged();
  if (index < 0 || index >= static_cast<int>(std::size(kKindRules))) return;
  const KindRule& rule = kKindRules[index];
  for (QPushButton* button : cmd_channels) button->setEnabled(rule.channels);
  enableCaption(*lbl_channels, rule.channels);
  enableField(*txt_channels, rule.channels);
  enableField(*txt_excelsourcefile, rule.templateFile);
  cmd_excelsourcefile->setEnabled(rule.templateFile);
  enableCaption(*lbl_excelsourcefile, rule.templateFile);
  cbx_excelsourcefileAlarm->setEnabled(rule.templateFile);
  enableCaption(*cbx_excelsourcefileAlarm, rule.templateFile);
  // Unchecking is an edit of the box: the printing rule follows.
  if (!rule.printing) cbx_printfile->setChecked(false);
  cbx_printfile->setEnabled(rule.printing);
  enableCaption(*lbl_printerorientation, rule.orientation);
  for (QRadioButton* option : opt_printerorientation) option->setEnabled(rule.orientation);
  // The casts give the initializer list a single element type across these controls.
  for (QWidget* caption : {static_cast<QWidget*>(lbl_rowcolsample), static_cast<QWidget*>(lbl_row),
                           static_cast<QWidget*>(lbl_col)}) {
    enableCaption(*caption, rule.rowColumn);
  }
  enableField(*txt_row, rule.rowColumn);
  enableField(*txt_col, rule.rowColumn);
  // The macro box follows the template flag, because KindRule has no flag of its own for it.
  cbx_runexcelmakro->setEnabled(rule.templateFile);
  enableCaption(*lbl_fileextension, rule.extension);
  enableField(*txt_fileextension, rule.extension);
}

// Index 1 means a user-defined target name and enables its field, menu button, same-name box and
// caption; index 0 disables them; any other index only marks the change.
void frm_mdic_settings::targetname_Rule(int index) {
  markChanged();
  if (index != 0 && index != 1) return;
  const bool userDefined = index == 1;
  enableField(*txt_targetname, userDefined);
  cmd_targetnamemenu->setEnabled(userDefined);
  cbx_sourcenamesametarget->setEnabled(userDefined);
  enableCaption(*lbl_targetnameformat, userDefined);
}

// Stores the index in the options. Index 0 converts; index 1 does not, and it forces option 0 of
// the bin-file mode before disabling the other two options.
void frm_mdic_settings::noconversion_Rule(int index) {
  markChanged();
  if (index != 0 && index != 1) return;
  services_.context.options.noconversion = index;
  const bool convert = index == 0;
  if (!convert) {
    // If option 0 was not checked, setChecked raises toggled and binfilemodus_Rule(0) runs. If it
    // was already checked, nothing is raised, which is why the backup-folder controls are enabled
    // directly below.
    opt_binfilemodus[0]->setChecked(true);
    enableField(*txt_targetpathsourcefile, true);
    cmd_targetpathsourcefile->setEnabled(true);
    cmd_targetpathsourcefileelements->setEnabled(true);
    enableCaption(*lbl_targetpathsourcefile, true);
  }
  opt_binfilemodus[1]->setEnabled(convert);
  opt_binfilemodus[2]->setEnabled(convert);
  enableField(*txt_targetpath, convert);
  cmd_targetpath->setEnabled(convert);
  cmd_targetpathelements->setEnabled(convert);
  enableCaption(*lbl_targetpath, convert);
  // Without conversion these four panels are hidden rather than disabled.
  for (QWidget* panel : {frapic_conversion, frapic_printer, frapic_userdef, frapic_insertoption}) {
    panel->setVisible(convert);
  }
}

// Stores the index in the options; an index outside 0..2 only marks the change.
void frm_mdic_settings::binfilemodus_Rule(int index) {
  markChanged();
  if (index < 0 || index > 2) return;
  services_.context.options.binfilemodus = index;
  // The backup folder is needed only while the source files are moved.
  const bool moved = index == 0;
  enableField(*txt_targetpathsourcefile, moved);
  cmd_targetpathsourcefile->setEnabled(moved);
  cmd_targetpathsourcefileelements->setEnabled(moved);
  enableCaption(*lbl_targetpathsourcefile, moved);
}

// Any state other than Unchecked shows the panel, so a partially checked box counts as on.
void frm_mdic_settings::measurementsinclusive_Rule() {
  markChanged();
  frapic_measurementsinclusive->setVisible(cbx_measurementsinclusive->checkState() != Qt::Unchecked);
}

void frm_mdic_settings::timeselect_Rule() {
  markChanged();
  const bool on = cbx_timeselect->checkState() != Qt::Unchecked;
  enableField(*txt_timestart, on);
  enableField(*txt_timestop, on);
  enableCaption(*lbl_timestart, on);
  enableCaption(*lbl_timestop, on);
}

// Unlike the other boxes, this one needs the fully Checked state; a partially checked box leaves
// the alarm-template controls disabled.
void frm_mdic_settings::excelsourcefileAlarm_Rule() {
  markChanged();
  const bool on = cbx_excelsourcefileAlarm->checkState() == Qt::Checked;
  enableField(*txt_excelsourcefilealarm, on);
  enableField(*txt_almlsuffix, on);
  cmd_excelsourcefilealarm->setEnabled(on);
  enableCaption(*lbl_suffix, on);
}

// While report files are to be deleted, the box text turns red and the warning image is shown;
// otherwise the text is black.
void frm_mdic_settings::delreportfile_Rule() {
  markChanged();
  const bool on = cbx_delreportfile->checkState() != Qt::Unchecked;
  setTextColour(*cbx_delreportfile, on ? colourRed() : QColor(0, 0, 0));
  img_atention->setVisible(on);
}

// The print box's state and the current kind together decide the controls. Worked example with the
// box on: kind 0 or 3 enables orientation and disables the page field; kind 2 does the reverse;
// kind 1 enables neither. With the box off, all of them are disabled.
void frm_mdic_settings::printfile_Rule() {
  markChanged();
  const bool on = cbx_printfile->checkState() != Qt::Unchecked;
  const int kind = cmb_targetformat->currentIndex();
  cbx_printfile2->setEnabled(on);
  for (QComboBox* box : cmb_printer) enableField(*box, on);
  cbx_delreportfile->setEnabled(on);
  for (QLabel* label : lbl_selectprinter) enableCaption(*label, on);
  const bool orientation = on && (kind == kCsv || kind == kCompanyText);
  const bool pages = on && kind == kTemplate;
  for (QRadioButton* option : opt_printerorientation) option->setEnabled(orientation);
  enableCaption(*lbl_printerorientation, orientation);
  enableField(*txt_printpage, pages);
  cmd_printpageaddpipe->setEnabled(pages);
  enableCaption(*lbl_printpage, pages);
}

// The message is lbl_error1's current text, shown in an untitled box with only an OK button.
void frm_mdic_settings::sameFolderMessage() { services_.prompter.MsgBox(lbl_error1->text().toStdString(), vbOKOnly, ""); }

// For the source field, the check compares it with the target field; for the target and backup
// fields, it compares the source with the edited field itself. For example, typing the source path
// into the target field raises the message.
void frm_mdic_settings::folderField_Check(QLineEdit* field) {
  // A load compares with fields it has not set yet, and two empty fields
  // name no folder.
  if (!loading_) {
    const QString& source = txt_sourcepath->text();
    const QString& other = field == txt_sourcepath ? txt_targetpath->text() : field->text();
    if (!source.isEmpty() && source == other) sameFolderMessage();
  }
  // The source field turns red whenever its path is missing. The other fields turn red only when
  // their text has no '$' and the path is missing, so a pattern such as one holding "$" stays
  // white.
  const bool red = field == txt_sourcepath ? !exists(*field) : !field->text().contains('$') && !exists(*field);
  setBackground(*field, red ? colourRed() : colourW());
  markChanged();
}

// The browser starts in, and is captioned with, the field's current text. An empty answer is a
// cancel and changes nothing.
void frm_mdic_settings::chooseFolder(QLineEdit* field) {
  XQBrowseFolders1->setInitialDir(field->text());
  XQBrowseFolders1->setCaption(field->text());
  XQBrowseFolders1->setShowStatus(false);
  const QString chosen = services_.dialogs.BrowseFolders(*XQBrowseFolders1, this);
  if (chosen.isEmpty()) return;
  // The source field is compared with the target; both the target and the backup fields are
  // compared with the source. Choosing the same folder shows the message and leaves the field
  // unchanged.
  const QLineEdit* other = field == txt_sourcepath ? txt_targetpath : txt_sourcepath;
  if (chosen == other->text()) {
    sameFolderMessage();
    return;
  }
  // An answer of a single character is ignored, just like a cancel.
  if (chosen.size() <= 1) return;
  // setText raises textChanged, so folderField_Check runs first; the background is then set to W
  // whatever that check found.
  field->setText(chosen);
  setBackground(*field, colourW());
  // Choosing a target folder also fills the backup folder, but only if the backup folder is still
  // empty.
  if (field == txt_targetpath && txt_targetpathsourcefile->text().isEmpty()) {
    txt_targetpathsourcefile->setText(chosen);
    setBackground(*txt_targetpathsourcefile, colourW());
  }
}

void frm_mdic_settings::cmd_sourcepath_Click() { chooseFolder(txt_sourcepath); }
void frm_mdic_settings::cmd_targetpath_Click() { chooseFolder(txt_targetpath); }
void frm_mdic_settings::cmd_targetpathsourcefile_Click() { chooseFolder(txt_targetpathsourcefile); }

// The dialog hosts the preview panel pBack, starts in the source folder and shows only template
// files. Only the first chosen file is used, and an empty first entry counts as a cancel.
void frm_mdic_settings::chooseTemplate(QLineEdit* field) {
  try {
    ComDlgX->setControlToSetNewParent(pBack);
    ComDlgX->setControlAlign(1);
    ComDlgX->setOpenInitialDir(txt_sourcepath->text());
    ComDlgX->setOpenFilter(kTemplateFilter);
    ComDlgX->setOpenDialogTitle({});
    const QStringList chosen = services_.dialogs.ShowOpen(*ComDlgX, this);
    if (chosen.isEmpty() || chosen.front().isEmpty()) return;
    field->setText(chosen.front());
    setBackground(*field, colourW());
  } catch (...) {
    // The choice ends without a change.
  }
}

void frm_mdic_settings::cmd_excelsourcefile_Click() { chooseTemplate(txt_excelsourcefile); }
void frm_mdic_settings::cmd_excelsourcefilealarm_Click() { chooseTemplate(txt_excelsourcefilealarm); }

// Each dialog that opens starts with a cleared preview.
void frm_mdic_settings::ComDlgX_DialogInitialized() { pBack->clear(); }

// Each file the user moves to in the open dialog is previewed in the hosted panel.
void frm_mdic_settings::ComDlgX_FileChanged(const QString& path) { pBack->previewFile(path, false); }

// The object name stored here is the one set_editbox later matches to find the field that receives
// the token.
void frm_mdic_settings::showElementMenu(const QString& textBox) {
  elementBox_ = textBox;
  mnu_elem->popup(QCursor::pos());
}

// The token is appended at the end of the field, not at the cursor. If the stored name matches
// none of the three fields, nothing changes.
void frm_mdic_settings::set_editbox(const QString& token) {
  for (QLineEdit* box : {txt_targetname, txt_targetpath, txt_targetpathsourcefile}) {
    if (box->objectName() == elementBox_) box->setText(box->text() + token);
  }
}

// Appends the channel token at the end of the channel field.
void frm_mdic_settings::set_channelbox(const QString& token) { txt_channels->setText(txt_channels->text() + token); }

// Inserts the text at the caret and places the caret just after it, since setText moves the caret
// to the end. For example, inserting "|" into "1-2" with the caret at 1 gives "1|-2" with the
// caret at 2.
void frm_mdic_settings::set_printpage(const QString& text) {
  const int caret = txt_printpage->cursorPosition();
  QString now = txt_printpage->text();
  now.insert(caret, text);
  txt_printpage->setText(now);
  txt_printpage->setCursorPosition(caret + static_cast<int>(text.size()));
}

void frm_mdic_settings::cmd_printpageaddpipe_Click() { set_printpage("|"); }

// Checks the values stored in the options, not the texts in the fields. It first resets the fields
// to W, resetting the template fields only while they are enabled, and then turns missing paths
// red.
void frm_mdic_settings::sub_checkallpath() {
  const services::OptionFileSettings& options = services_.context.options;
  for (QLineEdit* field : {txt_sourcepath, txt_targetpath, txt_targetpathsourcefile}) setBackground(*field, colourW());
  for (QLineEdit* field : {txt_excelsourcefile, txt_excelsourcefilealarm}) {
    if (field->isEnabled()) setBackground(*field, colourW());
  }
  // A folder pattern holding '$' is not tested and never turns red.
  const auto missingFolder = [](const std::string& pattern) {
    return pattern.find('$') == std::string::npos && !services::fkt_pathfileexists(pattern);
  };
  if (missingFolder(options.targetpathtemplate)) setBackground(*txt_targetpath, colourRed());
  if (missingFolder(options.targetpathsourcefiletemplate)) setBackground(*txt_targetpathsourcefile, colourRed());
  if (!services::fkt_pathfileexists(options.sourcepath)) setBackground(*txt_sourcepath, colourRed());
  if (txt_excelsourcefile->isEnabled() && !services::fkt_pathfileexists(options.excelsourcefile)) {
    setBackground(*txt_excelsourcefile, colourRed());
  }
  if (txt_excelsourcefilealarm->isEnabled() && !services::fkt_pathfileexists(options.excelsourcefilealarm)) {
    setBackground(*txt_excelsourcefilealarm, colourRed());
  }
  // Lets the colour changes paint before the caller continues.
  QCoreApplication::processEvents();
}

}  // namespace qm::pages
