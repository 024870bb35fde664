// The dialogs and message boxes of the index program's window, behind one
// seam that tests replace.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>

#include "app/controls/dialogs/folder_browser.h"
#include "indexer/mod_api_common_dialog.h"

namespace qm::indexer {

class CatalynDialogs {
 public:
  virtual ~CatalynDialogs() = default;
  // The folder chosen in the set-up browser, "" when cancelled.
  virtual QString BrowseFolders(controls::XQBrowseFolders& browser, QWidget* owner) = 0;
  // The file chosen with the module's record as the caller filled it.
  virtual OpenDialogResult OpenFileDialog(modAPICommonDialog& dialogs, QWidget* owner, std::int16_t centring) = 0;
  virtual void MsgBox(QWidget* owner, const QString& text) = 0;
};

// The real dialogs.
class SystemCatalynDialogs : public CatalynDialogs {
 public:
  QString BrowseFolders(controls::XQBrowseFolders& browser, QWidget* owner) override;
  OpenDialogResult OpenFileDialog(modAPICommonDialog& dialogs, QWidget* owner, std::int16_t centring) override;
  void MsgBox(QWidget* owner, const QString& text) override;
};

}  // namespace qm::indexer
