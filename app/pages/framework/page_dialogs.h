// The open, save and folder dialogs as the pages show them: each page sets
// up its own dialog object (filter, start folder, hosted panel) and hands it
// here to be shown, so tests can answer without a window. The open dialog's
// events reach the page through the dialog object's signals either way.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace qm::controls {
class cCommonDialog;
class XQBrowseFolders;
}  // namespace qm::controls

namespace qm::pages {

class PageDialogs {
 public:
  virtual ~PageDialogs() = default;
  // The chosen files, none when cancelled.
  virtual QStringList ShowOpen(controls::cCommonDialog& dialog, QWidget* owner) = 0;
  // The chosen path, "" when cancelled.
  virtual QString ShowSave(controls::cCommonDialog& dialog, QWidget* owner) = 0;
  // The chosen folder, "" when cancelled.
  virtual QString BrowseFolders(controls::XQBrowseFolders& browser, QWidget* owner) = 0;
};

// The dialogs on screen.
class ControlDialogs : public PageDialogs {
 public:
  QStringList ShowOpen(controls::cCommonDialog& dialog, QWidget* owner) override;
  QString ShowSave(controls::cCommonDialog& dialog, QWidget* owner) override;
  QString BrowseFolders(controls::XQBrowseFolders& browser, QWidget* owner) override;
};

}  // namespace qm::pages
