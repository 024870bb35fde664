/*
 * The on-screen dialogs pass each request straight to the dialog object's own method and add no
 * behaviour of their own.
 */
#include "app/pages/framework/page_dialogs.h"

#include "app/controls/dialogs/common_dialog.h"
#include "app/controls/dialogs/folder_browser.h"

namespace qm::pages {

QStringList ControlDialogs::ShowOpen(controls::cCommonDialog& dialog, QWidget* owner) { return dialog.ShowOpen(owner); }

QString ControlDialogs::ShowSave(controls::cCommonDialog& dialog, QWidget* owner) { return dialog.ShowSave(owner); }

QString ControlDialogs::BrowseFolders(controls::XQBrowseFolders& browser, QWidget* owner) {
  return browser.BrowseFolders(owner);
}

}  // namespace qm::pages
