/*
 * Builds the conversion settings page, fills it in Form_Load, and moves values between its
 * controls and the option file through the binding table. The constructor creates the toolbar,
 * folder browser and input restrictor, builds the views, takes the binding table and connects the
 * edit rules. Form_Load fills the printer and target lists, loads the stored options and checks
 * the paths. Only after that does it create the common dialog. A load walks bindings_ and falls
 * back to each binding's default text. A save writes entries in settingsSaveOrder. settingsdirty
 * and runpagedirty in the shared runtime flags decide whether closing asks to save.
 */
#include "app/pages/settings_page/frm_mdic_settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <system_error>

#include "app/controls/dialogs/common_dialog.h"
#include "app/controls/dialogs/folder_browser.h"
#include "app/controls/input/restrict_rules.h"
#include "app/controls/input/restrict_tb.h"
#include "app/controls/visual/uc_toolbar.h"
#include "app/pages/file_preview/file_info_preview.h"
#include "app/pages/framework/artwork.h"
#include "app/services/languages/language_file.h"
#include "app/services/reports/error_report.h"
#include "app/services/program/program_context.h"

namespace qm::pages {
namespace {

// These are the numbers ucToolbar1_ButtonClick receives for the save and cancel buttons that
// buildToolbar adds after a separator.
constexpr std::int32_t kButtonSave = 2;
constexpr std::int32_t kButtonCancel = 3;

// A printer box as the printer list fills it.
class PrinterBox : public services::PrinterListControl {
 public:
  explicit PrinterBox(QComboBox& box) : box_(box) {}
  void addItem(const std::string& text) override { box_.addItem(QString::fromStdString(text)); }
  void selectItem(std::size_t index) override { box_.setCurrentIndex(static_cast<int>(index)); }

 private:
  QComboBox& box_;
};

}  // namespace

// ComDlgX stays null until Form_Load creates it, so code that runs earlier must not use it.
frm_mdic_settings::frm_mdic_settings(PageServices& services)
    : EditingPage(services, "frm_mdic_settings"),
      ucToolbar1(new controls::ucToolbar(this)),
      ComDlgX(nullptr),
      XQBrowseFolders1(new controls::XQBrowseFolders(this)),
      restrict_(new controls::RestrictTB(this)) {
  ucToolbar1->setObjectName("ucToolbar1");
  XQBrowseFolders1->setObjectName("XQBrowseFolders1");
  buildProperties();
  buildMenus();
  for (QWidget* frame : {fra_properties, fra_optionfile, fra_option, fra_more}) addFrame(*frame);
  addExtender(true);
  // settingsBindings copies the control pointers as they are at this point, so it must run after
  // the build calls that create the controls.
  bindings_ = settingsBindings(*this);
  connectRules();
}

frm_mdic_settings::~frm_mdic_settings() = default;

void frm_mdic_settings::Form_Load() {
  // Each printer box is filled by the printer service through its own short-lived PrinterBox.
  for (QComboBox* box : cmb_printer) {
    PrinterBox list(*box);
    services_.printer.sub_fillprinterlist(list);
  }
  buildToolbar();
  {
    // The blockers keep the target rules from running while the two lists are cleared and
    // refilled.
    const QSignalBlocker kinds(cmb_targetformat);
    const QSignalBlocker names(cmb_targetname);
    cmb_targetformat->clear();
    for (QLabel* kind : lbl_cmd_targetformat) cmb_targetformat->addItem(kind->text());
    cmb_targetname->clear();
    for (QLabel* name : lbl_cmb_targetname) cmb_targetname->addItem(name->text());
    // Nothing selected, as designed: the load selects the stored entries.
    cmb_targetformat->setCurrentIndex(-1);
    cmb_targetname->setCurrentIndex(-1);
  }
  // The load runs after the lists are filled, because an Index binding rejects any index at or
  // beyond the box's count; loading earlier would report each stored target format and name and
  // show the default.
  fkt_loadoptionfileInForm();
  sub_checkallpath();
  // The dialog's signals are connected only after the load, so loading does not trigger its
  // handlers.
  ComDlgX = new controls::cCommonDialog(this);
  ComDlgX->setObjectName("ComDlgX");
  connect(ComDlgX, &controls::cCommonDialog::DialogInitialized, this, &frm_mdic_settings::ComDlgX_DialogInitialized);
  connect(ComDlgX, &controls::cCommonDialog::FileChanged, this, &frm_mdic_settings::ComDlgX_FileChanged);
  pBack->DoCheapThings();
}

void frm_mdic_settings::buildToolbar() {
  ucToolbar1->Initialize(kToolbarImageSize, true, true, true);
  const QImage strip = toolbarStrip();
  // A null strip skips the bitmap, but the buttons are still added.
  if (!strip.isNull()) ucToolbar1->AddBitmap(strip, kToolbarMaskColor);
  ucToolbar1->AddButton({}, -1, {}, controls::ucToolbar::kStyleSeparator);
  ucToolbar1->AddButton(lbl_optionSave->text(), kImageSave);
  ucToolbar1->AddButton(lbl_optioncancel->text(), kImageOpen);
  // The toolbar spans the page's width; resizeEvent repeats this, and framesTop places the frames
  // below it.
  ucToolbar1->setGeometry(0, 0, width(), ucToolbar1->ToolbarHeight());
  ucToolbar1->raise();
  connect(ucToolbar1, &controls::ucToolbar::ButtonClick, this, &frm_mdic_settings::ucToolbar1_ButtonClick);
}

void frm_mdic_settings::resizeEvent(QResizeEvent* event) {
  ucToolbar1->setGeometry(0, 0, width(), ucToolbar1->ToolbarHeight());
  EditingPage::resizeEvent(event);
}

int frm_mdic_settings::framesTop() const { return ucToolbar1->ToolbarHeight(); }

// Any other number, such as the separator's, does nothing.
void frm_mdic_settings::ucToolbar1_ButtonClick(std::int32_t button) {
  if (button == kButtonSave) sub_optionSave();
  if (button == kButtonCancel) sub_optioncancel();
}

void frm_mdic_settings::fkt_loadoptionfileInForm() {
  services::ProgramContext& context = services_.context;
  services::Trap trap(context, "fkt_loadoptionfileInForm of Modul mod_fkt");
  // loading_ is reset after the catch, so it ends false even when the walk throws part way.
  loading_ = true;
  try {
    trap.step(10);
    for (const SettingsBinding& binding : bindings_) {
      const std::string stored = storedText(context.options, binding.field);
      // When a control refuses a value, for example a stored targetformat of 7 for a four-item
      // list, one error line is written and the binding's default text is shown instead.
      if (showValue(binding, stored)) continue;
      // A value the control cannot take: its default, and the load goes on.
      sub_errorlog(context, trap.procedure(), {},
                   {services::kInvalidValueError, services::kProgramErrorSource,
                    std::string("[") + binding.section + "] " + binding.key + " \"" + stored +
                        "\" cannot be shown; its default \"" + binding.defaultText + "\" is used",
                    trap.lastStep()});
      // The result of showing the default is not checked.
      showValue(binding, binding.defaultText);
    }
    trap.step(20);
    // In FDA startup these three controls are disabled; their values are still loaded and saved.
    if (context.startup.FDA) {
      cmb_targetformat->setEnabled(false);
      cbx_delreportfile->setEnabled(false);
      cbx_printfile->setEnabled(false);
    }
    trap.step(30);
    // This clear sits inside the try, so a load that throws leaves settingsdirty as the signals
    // during loading set it.
    context.runtime.settingsdirty = false;
  } catch (...) {
    trap.report();
  }
  loading_ = false;
}

std::vector<services::OptionEntry> frm_mdic_settings::optionEntries() const {
  std::vector<services::OptionEntry> entries;
  // Entries follow settingsSaveOrder, not the binding order, and keys are matched by text. A key
  // in the order with no binding is left out, and a key bound twice is written twice.
  for (const auto& [section, key] : settingsSaveOrder()) {
    if (std::string_view(key) == "language") {
      // language has no control on this page; the loaded value is written back unchanged.
      entries.push_back({section, key, services_.context.options.language});
      continue;
    }
    for (const SettingsBinding& binding : bindings_) {
      if (std::string_view(binding.key) == key) entries.push_back({section, key, savedValue(binding)});
    }
  }
  return entries;
}

void frm_mdic_settings::fkt_saveoption() {
  // The flag clears only when the write succeeds.
  if (services::fkt_saveoption(services_.context, optionEntries())) services_.context.runtime.settingsdirty = false;
}

void frm_mdic_settings::sub_optionSave() {
  // Only this callback clears settingsdirty, so the flag stays set unless saveBehindPassword calls
  // it.
  saveBehindPassword("cmd_optionSave_Click of Formular frm_mdic_settings",
                     [this] { services_.context.runtime.settingsdirty = false; });
}

void frm_mdic_settings::sub_optioncancel() {
  // The flag is cleared before the reload.
  services_.context.runtime.settingsdirty = false;
  reloadFromOptionFile();
}

void frm_mdic_settings::AskSaveChanges() {
  services::RuntimeFlags& runtime = services_.context.runtime;
  // Edits on the run page alone are also enough to ask.
  if (!runtime.settingsdirty && !runtime.runpagedirty) return;
  const int answer = services_.prompter.MsgBox(services::fkt_translatemsg(services_.context, "SaveChanges"),
                                               vbYesNoCancel | vbQuestion, "");
  // Yes saves through sub_optionSave on the pages that loadedEditingPages returns, and only when
  // settingsdirty is set; run page edits alone get no save here.
  if (answer == vbYes && runtime.settingsdirty) {
    for (EditingPage* page : loadedEditingPages("frm_mdic_settings")) page->sub_optionSave();
  }
  // No clears only settingsdirty; Cancel changes nothing, and runpagedirty stays as it was in
  // every case.
  if (answer == vbNo) runtime.settingsdirty = false;
}

void frm_mdic_settings::closeEvent(QCloseEvent* event) {
  AskSaveChanges();
  // The page goes whatever the answer.
  event->accept();
}

bool frm_mdic_settings::eventFilter(QObject* watched, QEvent* event) {
  // Focus entering either time box marks the page changed and puts the time restriction on that
  // box. The cast holds because only these two QLineEdit boxes pass the check.
  if (event->type() == QEvent::FocusIn && (watched == txt_timestart || watched == txt_timestop)) {
    markChanged();
    restrict_->SetTB(static_cast<QLineEdit*>(watched), controls::kRestrictTime);
  }
  // The event is passed on and never consumed here.
  return EditingPage::eventFilter(watched, event);
}

}  // namespace qm::pages
