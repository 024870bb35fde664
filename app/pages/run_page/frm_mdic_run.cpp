/*
 * Runs the conversion run page: a toolbar with save, cancel and start above the manual and
 * automatic frames. `Form_Load` fills the combo boxes, loads the option file and builds the
 * toolbar. It then registers the page in the runtime flags as the active run page, and the
 * destructor and `closeEvent` clear that registration. With the companion service installed, the
 * manual start and autostart are hidden and the toolbar's start stays disabled. Window calls that
 * may come from another thread only act on the page's own thread.
 */
#include "app/pages/run_page/frm_mdic_run.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QThread>

#include "app/controls/visual/uc_toolbar.h"
#include "app/pages/framework/artwork.h"
#include "app/pages/run_page/run_manual_frame.h"
#include "app/services/program/program_context.h"

namespace qm::pages {
namespace {

// Indices match `buildToolbar`'s add order counted from 1, separators included: separator 1, save
// 2, cancel 3, separator 4, start 5.
constexpr std::int32_t kButtonSave = 2;
constexpr std::int32_t kButtonCancel = 3;
constexpr std::int32_t kButtonStart = 5;

// Refills `box` with the captions of `texts`, in index order.
template <std::size_t N>
void fill(QComboBox& box, const std::array<QLabel*, N>& texts) {
  // Blocks the box's signals so the refill does not fire selection handlers with half-built lists.
  const QSignalBlocker quiet(box);
  box.clear();
  for (const QLabel* text : texts) box.addItem(text->text());
}

}  // namespace

// Builds the frames before `connectRules`, which wires controls that must already exist.
frm_mdic_run::frm_mdic_run(PageServices& services)
    : EditingPage(services, "frm_mdic_run"), ucToolbar1(new controls::ucToolbar(this)) {
  ucToolbar1->setObjectName("ucToolbar1");
  buildHolder();
  buildManual();
  buildAuto();
  for (QWidget* frame : {static_cast<QWidget*>(fra_manu), fra_auto}) addFrame(*frame);
  connectRules();
  connect(cmd_startauto, &QPushButton::clicked, this, &frm_mdic_run::cmd_startauto_Click);
}

frm_mdic_run::~frm_mdic_run() {
  services::RuntimeFlags& runtime = services_.context.runtime;
  // Clears the runtime pointer only if it still points at this page, so a newer run page's
  // registration stays intact.
  if (runtime.runform == this) {
    runtime.runform = nullptr;
    runtime.runpageactive = false;
  }
}

void frm_mdic_run::Form_Load() {
  // The lists are filled before the option file is loaded, so stored selections have items to land
  // on.
  fill(*cmb_filetyp, lbl_cmb_filetyp);
  fill(*cmb_optionautosheduler, lbl_cmd_optionautosheduler);
  fill(*cmb_optionautoshedulerday, lbl_cmd_optionautoshedulerday);
  fkt_loadoptionfileInForm();
  buildToolbar();
  services::RuntimeFlags& runtime = services_.context.runtime;
  // With the service installed, starting by hand and the Windows autostart are taken away.
  if (services_.serviceInstalled()) {
    runtime.serviceinstalled = true;
    cmd_startauto->hide();
    cbx_autostartwindows->hide();
    // A stored autostart leaves the page changed: the next save removes
    // the login entry.
    cbx_autostartwindows->setChecked(false);
    ucToolbar1->setButtonEnabled(kButtonStart, false);
  }
  runtime.runform = this;
  runtime.runpageactive = true;
}

void frm_mdic_run::buildToolbar() {
  ucToolbar1->Initialize(kToolbarImageSize, true, true, true);
  const QImage strip = toolbarStrip();
  if (!strip.isNull()) ucToolbar1->AddBitmap(strip, kToolbarMaskColor);
  ucToolbar1->AddButton({}, -1, {}, controls::ucToolbar::kStyleSeparator);
  ucToolbar1->AddButton(lbl_optionSave->text(), kImageSave);
  ucToolbar1->AddButton(lbl_optioncancel->text(), kImageOpen);
  ucToolbar1->AddButton({}, -1, {}, controls::ucToolbar::kStyleSeparator);
  ucToolbar1->AddButton(lbl_optionstart->text(), kImageSave);
  // Spans the page's full width at the toolbar's own height. `resizeEvent` repeats this on every
  // resize.
  ucToolbar1->setGeometry(0, 0, width(), ucToolbar1->ToolbarHeight());
  ucToolbar1->raise();
  connect(ucToolbar1, &controls::ucToolbar::ButtonClick, this, &frm_mdic_run::ucToolbar1_ButtonClick);
}

void frm_mdic_run::ShowFrame(const QString& name) {
  EditingPage::ShowFrame(name);
  // Showing a frame must not bring back the start button while the service is installed.
  if (services_.context.runtime.serviceinstalled) ucToolbar1->setButtonEnabled(kButtonStart, false);
}

void frm_mdic_run::resizeEvent(QResizeEvent* event) {
  ucToolbar1->setGeometry(0, 0, width(), ucToolbar1->ToolbarHeight());
  EditingPage::resizeEvent(event);
}

// Frames start below the toolbar so it does not cover them.
int frm_mdic_run::framesTop() const { return ucToolbar1->ToolbarHeight(); }

void frm_mdic_run::ucToolbar1_ButtonClick(std::int32_t button) {
  if (button == kButtonSave) sub_optionSave();
  if (button == kButtonCancel) sub_optioncancel();
  if (button == kButtonStart) cmd_startauto_Click();
}

void frm_mdic_run::sub_optionSave() {
  saveBehindPassword("cmd_optionSave_Click of Formular frm_mdic_run", [this] {
    // Nothing is saved unless the settings are marked dirty. Each loaded settings page then saves
    // its own data.
    if (!services_.context.runtime.settingsdirty) return;
    for (EditingPage* page : loadedEditingPages("frm_mdic_settings")) {
      setStatus("save option data...");
      page->sub_optionSave();
    }
  });
}

void frm_mdic_run::sub_optioncancel() {
  // The option file's load leaves the settings page's flag alone: that
  // page still shows its own edits.
  reloadFromOptionFile();
}

void frm_mdic_run::closeEvent(QCloseEvent* event) {
  AskSaveChanges();
  services::RuntimeFlags& runtime = services_.context.runtime;
  runtime.runpageactive = false;
  // As in the destructor, only this page's own registration is cleared.
  if (runtime.runform == this) runtime.runform = nullptr;
  // The page goes whatever the answer.
  event->accept();
}

// Compares the calling thread with the thread this page lives on.
bool frm_mdic_run::onWindowThread() const { return QThread::currentThread() == thread(); }

void frm_mdic_run::focusWindow() {
  // Within the program only: a conversion's lines take no focus from other
  // programs.
  if (onWindowThread()) setFocus();
}

services::ListSink& frm_mdic_run::lst_status() { return fra_manu->statusList(); }

void frm_mdic_run::processPendingEvents() {
  // Lets the window repaint during long work, but only when called on the page's thread.
  if (onWindowThread()) QCoreApplication::processEvents();
}

}  // namespace qm::pages
