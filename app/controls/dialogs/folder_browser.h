// The folder browser of the pages and the index program: a dialog that
// shows folders only, with an explanatory text above them, an optional fixed
// status line, and an accept button the caller may keep disabled. It has no
// face of its own; its settings are saved with the form that carries it.
#pragma once

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>

#include "app/controls/common/property_bag.h"

namespace qm::controls {

class XQBrowseFolders : public QObject {
  Q_OBJECT

 public:
  explicit XQBrowseFolders(QObject* parent = nullptr);

  // A special folder: 0 the desktop (the whole file system is shown), 5 the
  // documents, 40 the home folder.
  std::int32_t Style() const { return style_; }
  void setStyle(std::int32_t style) { style_ = style; }
  QString Caption() const { return caption_; }
  void setCaption(const QString& caption) { caption_ = caption; }
  bool ShowStatus() const { return showStatus_; }
  void setShowStatus(bool show) { showStatus_ = show; }
  bool EnableOK() const { return enableOK_; }
  void setEnableOK(bool enable);
  QString StatusText() const { return statusText_; }
  void setStatusText(const QString& text);
  QString InitialDir() const { return initialDir_; }
  void setInitialDir(const QString& folder) { initialDir_ = folder; }

  // The chosen folder; "" when cancelled or while EnableOK is false.
  QString BrowseFolders(QWidget* owner);
  // The path of the special folder Style, "" for one the system does not know.
  QString Path() const;

  void ReadProperties(const PropertyBag& bag);
  void WriteProperties(PropertyBag& bag) const;

 signals:
  void SelectionChanged(const QString& CurrentPath);

 private:
  std::int32_t style_ = 0;
  QString caption_ = QStringLiteral("Please select a directory:");
  bool showStatus_ = false;
  bool enableOK_ = true;
  QString statusText_;
  QString initialDir_;
  QPointer<QWidget> acceptButton_;  // while the dialog is open
  QPointer<QLabel> status_;
};

// The folder a browser starts in: `folder` without a trailing "/", except
// the root itself.
QString normalisedInitialDir(const QString& folder);

}  // namespace qm::controls
