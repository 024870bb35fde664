// Files dropped on the manual frame's list.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <filesystem>

#include "app/engine/frame/recorder_families.h"
#include "app/pages/framework/page_services.h"
#include "app/pages/run_page/run_manual_frame.h"
#include "app/services/reports/error_report.h"

namespace qm::pages {
namespace {

bool carriesFiles(const QMimeData* data) { return data && data->hasUrls(); }

// A local file whose extension names a recorder family; a name without an
// extension is none.
bool isDataFile(const QUrl& url) {
  if (!url.isLocalFile()) return false;
  const std::string extension = std::filesystem::path(url.toLocalFile().toStdString()).extension().string();
  return extension.size() > 1 && engine::familyOfExtension(std::string_view(extension).substr(1)).has_value();
}

}  // namespace

void DropFileList::dragEnterEvent(QDragEnterEvent* event) {
  if (carriesFiles(event->mimeData())) event->acceptProposedAction();
}

void DropFileList::dragMoveEvent(QDragMoveEvent* event) {
  if (carriesFiles(event->mimeData())) event->acceptProposedAction();
}

void DropFileList::dropEvent(QDropEvent* event) {
  if (!carriesFiles(event->mimeData())) return;
  event->acceptProposedAction();
  emit filesDropped(event->mimeData()->urls());
}

void RunManualFrame::lst_manuopen_DragDrop(const QList<QUrl>& urls) {
  if (running_) return;
  services::Trap trap(services_.context, "lst_manuopen_DragDrop of Formular frm_mdic_run");
  try {
    for (const QUrl& url : urls) {
      trap.step(10);
      // Another kind of file, or one listed already, is passed over.
      if (!isDataFile(url)) continue;
      const QString path = url.toLocalFile();
      if (!lst_manuopen->findItems(path, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty()) continue;
      trap.step(20);
      lst_manuopen->addItem(path);
      cmd_manuconvertstart->setEnabled(true);
    }
  } catch (...) {
    trap.report();
  }
}

}  // namespace qm::pages
