/*
 * Runs a modal open-file dialog built from the settings in record_, and centres it on the owner
 * window or the screen when it first shows. CentreOnShow is parented to the dialog, so it goes
 * when the dialog goes. It reads the frame size at the Show event and then removes itself. A
 * chosen file is split into a folder with a trailing "/" and a name, and the name is kept in
 * record_ for the next call.
 */
#include "indexer/mod_api_common_dialog.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QScreen>

namespace qm::indexer {
namespace {

// The point that puts a window of `size` in the middle of `area`, to the
// nearest pixel.
QPoint centredIn(const QRect& area, const QSize& size) {
  // Example: an area from x 0 and 1000 wide with a window 401 wide gives 599 / 2 = 299.5, which
  // rounds to 300.
  return {area.left() + qRound((area.width() - size.width()) / 2.0),
          area.top() + qRound((area.height() - size.height()) / 2.0)};
}

// Moves the dialog into place when it shows, at its final size, and goes.
class CentreOnShow : public QObject {
 public:
  CentreOnShow(QWidget* dialog, const QRect& area) : QObject(dialog), area_(area) { dialog->installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      auto* dialog = static_cast<QWidget*>(watched);
      dialog->move(centredIn(area_, dialog->frameGeometry().size()));
      dialog->removeEventFilter(this);
    }
    return false;
  }

 private:
  QRect area_;
};

}  // namespace

OpenDialogResult modAPICommonDialog::OpenFileDialog(QWidget* owner, std::int16_t centring) {
  QFileDialog dialog(owner, record_.title, record_.initialDir);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setNameFilters(record_.filter);
  if (!record_.fileName.isEmpty()) dialog.selectFile(record_.fileName);
  QWidget* ownerWindow = owner ? owner->window() : nullptr;
  QScreen* screen = ownerWindow && ownerWindow->screen() ? ownerWindow->screen() : dialog.screen();
  // Owner centring falls back to the screen when there is no owner window.
  const QRect area = centring == kCentreOnOwner && ownerWindow ? ownerWindow->frameGeometry() : screen->geometry();
  new CentreOnShow(&dialog, area);

  OpenDialogResult result;
  // An accepted dialog with no selected file counts as a cancel.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    result.cancelled = true;
    return result;
  }
  const QFileInfo chosen(dialog.selectedFiles().constFirst());
  result.folder = chosen.absolutePath();
  if (!result.folder.endsWith('/')) result.folder += '/';
  result.names = {chosen.fileName()};
  result.count = 1;
  record_.fileName = chosen.fileName();
  return result;
}

}  // namespace qm::indexer
