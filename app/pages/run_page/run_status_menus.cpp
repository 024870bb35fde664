// The pop-up menus of the status list (copy a line, save the list) and of
// the preview list (copy a line).
#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <QTreeWidget>
#include <string>

#include "app/controls/dialogs/common_dialog.h"
#include "app/pages/file_preview/file_info_preview.h"
#include "app/pages/framework/page_services.h"
#include "app/pages/run_page/frm_mdic_run.h"
#include "app/pages/run_page/run_manual_frame.h"
#include "app/services/reports/error_report.h"
#include "platform/files/file_replace.h"

namespace qm::pages {
namespace {

constexpr char kSaveFilter[] = "Text File (*.txt)|*.txt|all Files (*.*)|*.*";

void copyToClipboard(const QString& text) {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) {
    clipboard->clear();
    clipboard->setText(text);
  }
}

}  // namespace

void RunManualFrame::mnu_statuslistbox_Click(int index) {
  if (index == 0) copyStatusLine();
  if (index == 1) saveStatusList();
}

void RunManualFrame::copyStatusLine() {
  const QListWidgetItem* line = lst_status->currentItem();
  copyToClipboard(line && line->isSelected() ? line->text() : QString());
}

void RunManualFrame::saveStatusList() {
  services::Trap trap(services_.context, "mnu_statuslistbox_Click of Formular frm_mdic_run");
  try {
    trap.step(10);
    hostPreview();
    ComDlgX->setSaveInitialFilename("status.txt");
    ComDlgX->setSaveFilter(kSaveFilter);
    const QString path = services_.dialogs.ShowSave(*ComDlgX, &page_);
    if (path.isEmpty()) return;
    trap.step(20);
    std::string bytes;
    for (int i = 0; i < lst_status->count(); ++i) bytes += lst_status->item(i)->text().toStdString() + "\r\n";
    // The whole list replaces the file at once, or the file stays as it was.
    if (!platform::writeFileAtomically(path.toStdString(), bytes)) {
      services::sub_errorlog(services_.context, trap.procedure(), path.toStdString(),
                             {services::kProgramError, services::kProgramErrorSource,
                              "The status list could not be written to " + path.toStdString(), trap.lastStep()});
    }
  } catch (...) {
    trap.report();
  }
}

void RunManualFrame::mnu_lisbox_Click() {
  const QTreeWidgetItem* line = pBack->lst_fileinfo->currentItem();
  if (!line) {
    copyToClipboard({});
    return;
  }
  // Label and value as the summary wrote them.
  const QString value = line->text(1);
  copyToClipboard(value.isEmpty() ? line->text(0) : line->text(0) + '\t' + value);
}

}  // namespace qm::pages
