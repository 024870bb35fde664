// The open and save dialogs of the pages: a file dialog that can host a
// control of the page (a preview panel) while it is open and reports what the
// user does through its signals. Each object raises its own signals only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>

class QFileDialog;

namespace qm::controls {

class cCommonDialog : public QObject {
  Q_OBJECT

 public:
  static constexpr std::int32_t kAllowMultiSelect = 0x200;
  static constexpr std::int32_t kFileMustExist = 0x1000;
  static constexpr std::int32_t kOverwritePrompt = 0x2;
  static constexpr std::int32_t kEnableHook = 0x20;
  static constexpr std::int32_t kDefaultOpenFlags = 0x81824;
  static constexpr std::int32_t kDefaultSaveFlags = 0x80826;

  explicit cCommonDialog(QObject* parent = nullptr);

  QWidget* ControlToSetNewParent() const { return control_; }
  void setControlToSetNewParent(QWidget* control) { control_ = control; }
  // 0: the hosted control goes right of the dialog's controls; any other value below them.
  std::int32_t ControlAlign() const { return controlAlign_; }
  void setControlAlign(std::int32_t align) { controlAlign_ = align; }

  std::int32_t OpenFlags() const { return open_.flags; }
  void setOpenFlags(std::int32_t flags) { open_.flags = flags; }
  QString OpenFilter() const { return open_.filter; }
  void setOpenFilter(const QString& filter) { open_.filter = filter; }
  QString OpenDialogTitle() const { return open_.title; }
  void setOpenDialogTitle(const QString& title) { open_.title = title; }
  QString OpenInitialDir() const { return open_.initialDir; }
  void setOpenInitialDir(const QString& folder) { open_.initialDir = folder; }
  QString OpenInitialFilename() const { return open_.initialFilename; }
  void setOpenInitialFilename(const QString& name) { open_.initialFilename = name; }
  // The file-name lengths as decimal texts; a text that is no number throws
  // std::invalid_argument.
  QString OpenMaxFileLen() const { return QString::number(open_.maxFileLen); }
  void setOpenMaxFileLen(const QString& length);

  std::int32_t SaveFlags() const { return save_.flags; }
  void setSaveFlags(std::int32_t flags) { save_.flags = flags; }
  QString SaveFilter() const { return save_.filter; }
  void setSaveFilter(const QString& filter) { save_.filter = filter; }
  QString SaveDialogTitle() const { return save_.title; }
  void setSaveDialogTitle(const QString& title) { save_.title = title; }
  QString SaveInitialDir() const { return save_.initialDir; }
  void setSaveInitialDir(const QString& folder) { save_.initialDir = folder; }
  QString SaveInitialFilename() const { return save_.initialFilename; }
  void setSaveInitialFilename(const QString& name) { save_.initialFilename = name; }
  QString SaveMaxFileLen() const { return QString::number(save_.maxFileLen); }
  void setSaveMaxFileLen(const QString& length);

  // The chosen files as full paths, none when cancelled. Throws
  // std::invalid_argument, before any dialog shows, for an initial file name
  // longer than the length allowed.
  QStringList ShowOpen(QWidget* owner);
  // The chosen path, "" when cancelled; throws as ShowOpen.
  QString ShowSave(QWidget* owner);

 signals:
  void FileChanged(const QString& path);
  void FolderChanged(const QString& path);
  void DialogInitialized();
  void DialogClosed();
  void PressedOKButton();

 private:
  struct Settings {
    std::int32_t flags;
    QString filter;
    QString title;
    QString initialDir;
    QString initialFilename;
    std::int32_t maxFileLen;
  };

  QStringList show(QWidget* owner, Settings& settings, bool save);
  void configure(QFileDialog& dialog, const Settings& settings, bool save) const;

  QPointer<QWidget> control_;
  std::int32_t controlAlign_ = 0;
  Settings open_;
  Settings save_;
};

}  // namespace qm::controls
