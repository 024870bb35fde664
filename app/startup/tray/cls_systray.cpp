/*
 * Wraps one QSystemTrayIcon: the constructor routes its activations into activated(), which turns
 * each reason into one of this class's signals. The other methods show, hide or restyle the icon,
 * and hide or restore the source window. That window is held by a QPointer, so a deleted window
 * reads as null.
 */
#include "app/startup/tray/cls_systray.h"

#include <QWidget>

namespace qm::startup {

cls_SysTray::cls_SysTray(QObject* parent) : QObject(parent) {
  connect(&trayIcon_, &QSystemTrayIcon::activated, this, &cls_SysTray::activated);
}

void cls_SysTray::RemoveFromSysTray() { trayIcon_.hide(); }

void cls_SysTray::IconInSysTray() { trayIcon_.show(); }

void cls_SysTray::MinToSysTray() {
  IconInSysTray();
  if (sourceWindow_) sourceWindow_->hide();
}

void cls_SysTray::ChangeIcon(const QIcon& icon) { trayIcon_.setIcon(icon); }

void cls_SysTray::ChangeToolTip(const QString& text) {
  toolTip_ = text;
  // Only the shown text is cut: a 70-character text shows its first 63, while ToolTip() returns
  // all 70.
  trayIcon_.setToolTip(text.left(kShownToolTipLength));
  if (sourceWindow_ && sourceWindow_->isMinimized()) sourceWindow_->setWindowTitle(text);
}

void cls_SysTray::activated(QSystemTrayIcon::ActivationReason reason) {
  if (busy_) return;
  busy_ = true;
  struct Release {
    bool& flag;
    ~Release() { flag = false; }
  } release{busy_};
  switch (reason) {
    case QSystemTrayIcon::Trigger:
      emit LButtonUp();
      break;
    case QSystemTrayIcon::DoubleClick:
      if (defaultDblClk_) {
        if (sourceWindow_) sourceWindow_->showNormal();
        RemoveFromSysTray();
      }
      emit LButtonDblClk();
      break;
    case QSystemTrayIcon::Context:
      emit RButtonUp();
      break;
    case QSystemTrayIcon::MiddleClick:
      emit MButtonUp();
      break;
    default:
      break;
  }
}

}  // namespace qm::startup
