#include "app/startup/frm_systray_once.h"

#include <QAction>
#include <QMenu>
#include <QThread>
#include <QTimer>

#include "app/startup/tray/program_icon.h"

namespace qm::startup {

frm_systrayOnce::frm_systrayOnce(std::function<int()> conversion, std::function<void(int)> openMainWindow,
                                 std::chrono::milliseconds waitBeforeEnd, std::function<bool()> passwordAccepted)
    : conversion_(std::move(conversion)),
      openMainWindow_(std::move(openMainWindow)),
      waitBeforeEnd_(waitBeforeEnd),
      passwordAccepted_(std::move(passwordAccepted)),
      mnu_systray_(new QMenu("--", this)) {
  setObjectName("frm_systrayOnce");
  setWindowTitle("Brumholt");
  setWindowIcon(programIcon());
  auto* option = mnu_systray_->addAction("Optionen", this, &frm_systrayOnce::mnu_systray_option_Click);
  option->setObjectName("mnu_systray_option");
  mnu_systray_->addSeparator()->setObjectName("mnu_systray_leer");
  auto* exit = mnu_systray_->addAction("Beenden", this, &frm_systrayOnce::mnu_systray_exit_Click);
  exit->setObjectName("mnu_systray_exit");
  gSysTray_.setContextMenu(mnu_systray_);
  // The form stays hidden: the double-click only asks for the main window.
  gSysTray_.setDefaultDblClk(false);
  connect(&gSysTray_, &cls_SysTray::LButtonDblClk, this, &frm_systrayOnce::mnu_systray_option_Click);
}

frm_systrayOnce::~frm_systrayOnce() {
  if (worker_) worker_->wait();
}

void frm_systrayOnce::load() {
  hide();
  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    gSysTray_.setSourceWindow(this);
    gSysTray_.ChangeIcon(windowIcon());
    gSysTray_.MinToSysTray();
    gSysTray_.ChangeToolTip("Quillmark");
  }
  worker_ = QThread::create([this] { exitStatus_ = conversion_(); });
  worker_->setParent(this);
  connect(worker_, &QThread::finished, this, &frm_systrayOnce::conversionDone);
  worker_->start();
}

void frm_systrayOnce::mnu_systray_option_Click() {
  gSysTray_.RemoveFromSysTray();
  hide();
  if (mainWindowRequested_) return;
  mainWindowRequested_ = true;
  // Never beside the running file: the prompt and the window's load read the
  // options its conversion may reload.
  if (converted_) openMainWindow();
}

void frm_systrayOnce::openMainWindow() {
  if (!passwordAccepted_ || passwordAccepted_()) {
    if (openMainWindow_) openMainWindow_(exitStatus_);
    return;
  }
  // Refused: the form ends as it would have without the request.
  mainWindowRequested_ = false;
  if (!waiting_) endAfterTheWait();
}

void frm_systrayOnce::mnu_systray_exit_Click() {
  gSysTray_.RemoveFromSysTray();
  // The running file is finished first: ending now would leave its output
  // half-written.
  exitRequested_ = true;
}

void frm_systrayOnce::conversionDone() {
  converted_ = true;
  gSysTray_.RemoveFromSysTray();
  if (mainWindowRequested_) {
    openMainWindow();
    return;
  }
  endAfterTheWait();
}

void frm_systrayOnce::endAfterTheWait() {
  if (exitRequested_ || waitBeforeEnd_ <= std::chrono::milliseconds::zero()) {
    emit programEnds(exitStatus_);
    return;
  }
  // The wait lets the icon be seen; asked for meanwhile, the main window takes over.
  waiting_ = true;
  QTimer::singleShot(waitBeforeEnd_, this, [this] {
    if (!mainWindowRequested_) emit programEnds(exitStatus_);
  });
}

}  // namespace qm::startup
