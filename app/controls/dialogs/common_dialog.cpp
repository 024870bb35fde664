/*
 * Runs a non-native Qt file dialog for either the open or the save settings, kept as two
 * independent Settings records. show checks the initial name, builds and configures the dialog,
 * wires its signals to this object's, and optionally hosts the caller's control through a
 * HostedPanel. It then runs the dialog modally, deletes it and returns the selected paths;
 * ShowSave keeps only the first.
 */
#include "app/controls/dialogs/common_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <memory>
#include <stdexcept>

#include "app/controls/dialogs/file_filter.h"
#include "app/controls/dialogs/hosted_panel.h"

namespace qm::controls {
namespace {

// Description and pattern pairs split by "|", turned into Qt name filters by nameFiltersOf.
const QString kDefaultFilter = QStringLiteral("Alle Dateien (*.*)|*.*");
constexpr std::int32_t kDefaultMaxFileLen = 2600;

std::int32_t lengthOf(const QString& text) {
  bool ok = false;
  const int length = text.trimmed().toInt(&ok);
  // Surrounding spaces are allowed: " 260 " gives 260, while "26x" throws.
  if (!ok) throw std::invalid_argument("Type mismatch");
  return length;
}

}  // namespace

cCommonDialog::cCommonDialog(QObject* parent)
    : QObject(parent),
      open_{kDefaultOpenFlags, kDefaultFilter, {}, {}, {}, kDefaultMaxFileLen},
      save_{kDefaultSaveFlags, kDefaultFilter, {}, {}, {}, kDefaultMaxFileLen} {}

void cCommonDialog::setOpenMaxFileLen(const QString& length) { open_.maxFileLen = lengthOf(length); }
void cCommonDialog::setSaveMaxFileLen(const QString& length) { save_.maxFileLen = lengthOf(length); }

QStringList cCommonDialog::ShowOpen(QWidget* owner) { return show(owner, open_, false); }

QString cCommonDialog::ShowSave(QWidget* owner) { return show(owner, save_, true).value(0); }

void cCommonDialog::configure(QFileDialog& dialog, const Settings& settings, bool save) const {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  if (settings.flags & kAllowMultiSelect) {
    dialog.setFileMode(QFileDialog::ExistingFiles);
  } else {
    // Without multi-select, kFileMustExist chooses between an existing file and any name;
    // multi-select always asks for existing files.
    dialog.setFileMode(settings.flags & kFileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  }
  // The overwrite question is asked only when kOverwritePrompt is set.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !(settings.flags & kOverwritePrompt));
  dialog.setNameFilters(nameFiltersOf(settings.filter));
  if (!settings.title.isEmpty()) dialog.setWindowTitle(settings.title);
  if (!settings.initialFilename.isEmpty()) dialog.selectFile(settings.initialFilename);
}

QStringList cCommonDialog::show(QWidget* owner, Settings& settings, bool save) {
  if (settings.initialFilename.size() > settings.maxFileLen) {
    throw std::invalid_argument("initial file name longer than the file name length");
  }
  // Written back into the stored settings, so OpenFlags or SaveFlags include it once a dialog has
  // shown.
  settings.flags |= kEnableHook;

  // Owned through the owner too: held by a guarded pointer, in case the
  // owner goes while the dialog is open.
  QPointer<QFileDialog> dialog = new QFileDialog(owner, QString(), settings.initialDir);
  configure(*dialog, settings, save);
  connect(dialog, &QFileDialog::currentChanged, this, [this](const QString& path) {
    if (QFileInfo(path).isFile()) emit FileChanged(path);
  });
  connect(dialog, &QFileDialog::directoryEntered, this, &cCommonDialog::FolderChanged);

  std::unique_ptr<HostedPanel> panel;
  if (control_) panel = std::make_unique<HostedPanel>(dialog.data(), control_.data(), controlAlign_ != 0);
  // The panel goes back here, before the dialog is deleted; on acceptance PressedOKButton comes
  // before DialogClosed.
  connect(dialog, &QDialog::finished, this, [this, &panel](int result) {
    if (result == QDialog::Accepted) emit PressedOKButton();
    if (panel) panel->giveBack();
    emit DialogClosed();
  });
  emit DialogInitialized();

  const bool accepted = dialog->exec() == QDialog::Accepted;
  QStringList chosen;
  // The dialog may already be gone with its owner, and then nothing is returned.
  if (dialog) {
    if (accepted) chosen = dialog->selectedFiles();
    // Cut before deletion so that the dying dialog raises none of this object's signals.
    dialog->disconnect(this);
    delete dialog.data();
  }
  return chosen;
}

}  // namespace qm::controls
