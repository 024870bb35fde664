/*
 * Runs a non-native Qt file dialog limited to folders, with the caption and an optional status
 * label placed in new rows above its grid, and can hold its accept button disabled. The accept
 * button and the status label are kept in guarded pointers, so setEnableOK and setStatusText reach
 * a dialog that is open. The settings are read from and written to a property bag.
 */
#include "app/controls/dialogs/folder_browser.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QPushButton>
#include <QStandardPaths>

#include "app/controls/dialogs/dialog_rows.h"

namespace qm::controls {
namespace {

// Keeps a button disabled although the dialog enables it at each selection.
class KeepDisabled : public QObject {
 public:
  // Parented to the button, so it is deleted along with the button.
  explicit KeepDisabled(QWidget* button) : QObject(button) {
    button->setEnabled(false);
    button->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::EnabledChange) {
      auto* button = static_cast<QWidget*>(watched);
      // Disables the button again whenever anything enables it; returning false still lets the
      // button see the change.
      if (button->isEnabled()) button->setEnabled(false);
    }
    return false;
  }
};

QWidget* acceptButtonOf(QFileDialog& dialog) {
  // The dialog's child named "buttonBox"; the result is its first button with the accept role, or
  // null when either is missing.
  auto* box = dialog.findChild<QDialogButtonBox*>("buttonBox");
  if (!box) return nullptr;
  for (QAbstractButton* button : box->buttons()) {
    if (box->buttonRole(button) == QDialogButtonBox::AcceptRole) return button;
  }
  return nullptr;
}

}  // namespace

QString normalisedInitialDir(const QString& folder) {
  // "/home/" becomes "/home", while "/" stays as it is.
  return folder.size() > 1 && folder.endsWith(u'/') ? folder.chopped(1) : folder;
}

XQBrowseFolders::XQBrowseFolders(QObject* parent) : QObject(parent) {}

void XQBrowseFolders::setEnableOK(bool enable) {
  enableOK_ = enable;
  if (acceptButton_ && !enable) new KeepDisabled(acceptButton_);
}

void XQBrowseFolders::setStatusText(const QString& text) {
  statusText_ = text;
  if (status_) status_->setText(text);
}

QString XQBrowseFolders::Path() const {
  switch (style_) {
    case 0:
      return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    case 5:
      return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case 40:
      return QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    default:
      return {};
  }
}

QString XQBrowseFolders::BrowseFolders(QWidget* owner) {
  const QString start = normalisedInitialDir(initialDir_);
  // With no initial folder, the dialog starts in the special folder of Style, or in Qt's default
  // place when that is "".
  QFileDialog dialog(owner, QString(), start.isEmpty() ? Path() : start);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setFileMode(QFileDialog::Directory);

  QList<QWidget*> above;
  if (!caption_.isEmpty()) {
    auto* caption = new QLabel(caption_, &dialog);
    caption->setWordWrap(true);
    above << caption;
  }
  if (showStatus_) {
    status_ = new QLabel(statusText_, &dialog);
    above << status_;
  }
  // Rows are added only when the dialog's layout is a grid and there is something to add.
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()); grid && !above.isEmpty()) insertRowsAbove(*grid, above);

  acceptButton_ = acceptButtonOf(dialog);
  if (acceptButton_ && !enableOK_) new KeepDisabled(acceptButton_);
  connect(&dialog, &QFileDialog::currentChanged, this, [this](const QString& path) {
    emit SelectionChanged(path);
    // Each change of selection resets the status line to the stored text.
    if (status_) status_->setText(statusText_);
  });

  const bool accepted = dialog.exec() == QDialog::Accepted;
  dialog.disconnect(this);
  // EnableOK is read after the dialog ends, so turning it off while the dialog is open also gives
  // "".
  return accepted && enableOK_ ? dialog.selectedFiles().value(0) : QString();
}

void XQBrowseFolders::ReadProperties(const PropertyBag& bag) {
  // Missing properties take the defaults shown, which match a fresh object's except for Caption.
  style_ = bag.ReadProperty<std::int32_t>("Style", 0);
  caption_ = QString::fromStdString(bag.ReadProperty<std::string>("Caption", {}));
  statusText_ = QString::fromStdString(bag.ReadProperty<std::string>("StatusText", {}));
  initialDir_ = QString::fromStdString(bag.ReadProperty<std::string>("InitialDir", {}));
  showStatus_ = bag.ReadProperty("ShowStatus", false);
  enableOK_ = bag.ReadProperty("EnableOK", true);
}

void XQBrowseFolders::WriteProperties(PropertyBag& bag) const {
  bag.WriteProperty<std::int32_t>("Style", style_, 0);
  bag.WriteProperty("Caption", caption_.toStdString());
  bag.WriteProperty("StatusText", statusText_.toStdString(), std::string());
  bag.WriteProperty("InitialDir", initialDir_.toStdString(), std::string());
  bag.WriteProperty("ShowStatus", showStatus_, false);
  bag.WriteProperty("EnableOK", enableOK_, true);
}

}  // namespace qm::controls
