// The manual run: every listed file through the program's conversion entry,
// one after the other on the window's thread.
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <vector>

#include "app/controls/visual/uc_toolbar.h"
#include "app/controls/visual/upb.h"
#include "app/pages/framework/hourglass.h"
#include "app/pages/framework/page_services.h"
#include "app/pages/main_window/frm_mdi_main.h"
#include "app/pages/run_page/frm_mdic_run.h"
#include "app/pages/run_page/run_manual_frame.h"
#include "app/services/languages/language_file.h"
#include "app/services/reports/error_report.h"
#include "app/services/reports/status_list.h"

namespace qm::pages {

// What a run changes on the screen, given back however the run ends: the
// pointer, the busy bar, the buttons, the drop target and the toolbars of
// the pages that save settings.
class RunManualFrame::RunState {
 public:
  explicit RunState(RunManualFrame& frame)
      : frame_(&frame), page_(&frame.page_), services_(frame.services_) {
    frame.running_ = true;
    services_.conversionRunning = true;
    frame.UPB1->setVisible(true);
    frame.UPB1->setEnabled(true);
    frame.cmd_manuopen->setEnabled(false);
    frame.cmd_manuconvertstart->setEnabled(false);
    frame.lst_manuopen->setAcceptDrops(false);
    enableToolbars(false);
  }
  ~RunState() {
    services_.conversionRunning = false;
    enableToolbars(true);
    if (!frame_) return;
    frame_->UPB1->setEnabled(false);
    frame_->UPB1->setVisible(false);
    frame_->cmd_manuopen->setEnabled(true);
    frame_->cmd_manuconvertstart->setEnabled(true);
    frame_->lst_manuopen->setAcceptDrops(true);
    frame_->running_ = false;
  }
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;

 private:
  // The run page's own and the settings pages' of the main window, also
  // when the run page went during the run.
  void enableToolbars(bool enable) const {
    std::vector<QWidget*> pages;
    if (auto* window = qobject_cast<frm_mdi_main*>(services_.mainWindow.data())) {
      for (Page* page : window->pages().loadedPages("frm_mdic_settings")) pages.push_back(page);
    }
    if (page_) pages.push_back(page_);
    for (QWidget* page : pages) {
      for (auto* toolbar : page->findChildren<controls::ucToolbar*>()) toolbar->setEnabled(enable);
    }
  }

  const Hourglass hourglass_;
  QPointer<RunManualFrame> frame_;
  QPointer<frm_mdic_run> page_;
  PageServices& services_;
};

bool RunManualFrame::askPendingSettings() {
  services::ProgramContext& context = services_.context;
  if (!context.runtime.settingsdirty) return true;
  auto* window = qobject_cast<frm_mdi_main*>(services_.mainWindow.data());
  const std::string question = services::fkt_translatemsg(context, "SaveChanges");
  if (window) window->SetStatusbar(QString::fromStdString(question));
  const int answer = services_.prompter.MsgBox(question, vbYesNoCancel | vbQuestion, "");
  if (answer != vbYes && answer != vbNo) return false;
  for (EditingPage* settings : page_.loadedEditingPages("frm_mdic_settings")) {
    if (answer == vbYes) {
      settings->sub_optionSave();
    } else {
      settings->sub_optioncancel();
    }
  }
  if (window) window->SetStatusbar({});
  return true;
}

void RunManualFrame::cmd_manuconvertstart_Click() {
  if (running_ || !askPendingSettings()) return;
  services::ProgramContext& context = services_.context;
  context.runtime.settingsdirty = false;
  context.runtime.runpageactive = true;
  lst_status->clear();
  context.runtime.runform = &page_;
  services::fkt_lststatus(context, "Start");

  PageServices& services = services_;
  const QPointer<RunManualFrame> alive(this);
  services::Trap trap(context, "cmd_manuconvertstart_Click of Formular frm_mdic_run");
  bool ended = false;
  try {
    const RunState state(*this);
    const int count = lst_manuopen->count();
    for (int i = 0; i < count; ++i) {
      trap.step(50);
      txt_manuopen->setText(lst_manuopen->item(i)->text());
      services.convertMain(txt_manuopen->text().toStdString(), "", "", true);
      // The window may have gone, or the program been asked to end, while
      // the file was converted.
      if (!alive || services.exitAfterRun) break;
    }
    ended = alive && !services.exitAfterRun;
  } catch (...) {
    trap.report();
  }
  if (services.exitAfterRun) {
    const int status = *services.exitAfterRun;
    services.exitAfterRun.reset();
    services.exitProcess(status);
    return;
  }
  if (!ended) return;
  txt_manuopen->clear();
  lst_manuopen->clear();
  cmd_manuconvertstart->setEnabled(false);
}

}  // namespace qm::pages
