/*
 * Creates one frmAlertWindow per message on the GUI thread, all sharing slotStack_, and keeps them
 * as QPointers so windows deleted after closing drop out. shown_ counts live windows, falls by one
 * on each window's destroyed signal and runs allGone_ at zero. The destructor clears allGone_
 * first, so deleting the remaining windows does not call it.
 */
#include "app/services/alert/alert_windows.h"

#include <QApplication>
#include <QThread>
#include <algorithm>

namespace qm::services {

AlertWindows::~AlertWindows() {
  allGone_ = nullptr;
  for (const auto& window : windows_) {
    if (window) delete window.data();
  }
}

void AlertWindows::DisplayMessage(const AlertMessage& message) {
  // A conversion may report from a worker thread; windows live on the GUI thread.
  if (QThread::currentThread() != QApplication::instance()->thread()) {
    QMetaObject::invokeMethod(
        QApplication::instance(), [this, message] { DisplayMessage(message); }, Qt::QueuedConnection);
    return;
  }
  std::erase_if(windows_, [](const QPointer<frmAlertWindow>& window) { return window.isNull(); });
  auto* window = new frmAlertWindow(slotStack_);
  windows_.emplace_back(window);
  ++shown_;
  QObject::connect(window, &QObject::destroyed, [this] {
    if (--shown_ == 0 && allGone_) allGone_();
  });
  window->DisplayMessage(message.sMessage, message.DisplaySeconds, message.bFade, message.bAutoFit, message.bSquare,
                         message.iBackColor, message.bErrorIcon);
}

}  // namespace qm::services
