/*
 * Hands folder browsing and file opening straight to the given browser and dialog objects, and
 * shows messages as a Qt warning box titled "Catalyn".
 */
#include "indexer/catalyn_dialogs.h"

#include <QMessageBox>

namespace qm::indexer {

QString SystemCatalynDialogs::BrowseFolders(controls::XQBrowseFolders& browser, QWidget* owner) {
  return browser.BrowseFolders(owner);
}

OpenDialogResult SystemCatalynDialogs::OpenFileDialog(modAPICommonDialog& dialogs, QWidget* owner,
                                                      std::int16_t centring) {
  return dialogs.OpenFileDialog(owner, centring);
}

void SystemCatalynDialogs::MsgBox(QWidget* owner, const QString& text) {
  QMessageBox::warning(owner, QStringLiteral("Catalyn"), text);
}

}  // namespace qm::indexer
