#include "app/startup/frm_systray_once.h"

#include <QAction>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>

namespace qm::startup {
namespace {

constexpr int kIconSize = 32;

// The program's icon: a "Q" on the maker's blue.
QIcon programIcon() {
  QPixmap pixmap(kIconSize, kIconSize);
  pixmap.fill(QColor(0x1f, 0x4e, 0x8c));
  QPainter painter(&pixmap);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(kIconSize * 3 / 4);
  painter.setFont(font);
  painter.drawText(pixmap.rect(), Qt::AlignCenter, "Q");
  return QIcon(pixmap);
}

}  // namespace

frm_systrayOnce::frm_systrayOnce(std::function<int()> conversion, std::function<void(int)> openMainWindow,
                                 std::chrono::milliseconds waitBeforeEnd)
    : conversion_(std::move(conversion)),
      openMainWindow_(std::move(openMainWindow)),
      waitBeforeEnd_(waitBeforeEnd),
      mnu_systray_(new QMenu("--", this)) {
  setObjectName("frm_systrayOnce");
  setWindowTitle("Brumholt");
  setWindowIcon(programIcon());
  auto* option = mnu_systray_->addAction("Optionen", this, &frm_systrayOnce::mnu_systray_option_Click);
  option->setObjectName("mnu_systray_option");
  mnu_systray_->addSeparator()->setObjectName("mnu_systray_leer");
  auto* exit = mnu_systray_->addAction("Beenden", this, &frm_systrayOnce::mnu_systray_exit_Click);
  exit->setObjectName("mnu_systray_exit");
}

frm_systrayOnce::~frm_systrayOnce() {
  if (worker_) worker_->wait();
}

void frm_systrayOnce::load() {
  hide();
  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    gSysTray_ = new QSystemTrayIcon(windowIcon(), this);
    gSysTray_->setToolTip("Quillmark");
    gSysTray_->setContextMenu(mnu_systray_);
    connect(gSysTray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
      if (reason == QSystemTrayIcon::DoubleClick) mnu_systray_option_Click();
    });
    gSysTray_->show();
  }
  worker_ = QThread::create([this] { exitStatus_ = conversion_(); });
  worker_->setParent(this);
  connect(worker_, &QThread::finished, this, &frm_systrayOnce::conversionDone);
  worker_->start();
}

void frm_systrayOnce::mnu_systray_option_Click() {
  removeFromSysTray();
  hide();
  if (mainWindowRequested_) return;
  mainWindowRequested_ = true;
  // Never beside the running file: the window's load reloads the options it reads.
  if (converted_) openMainWindow();
}

void frm_systrayOnce::openMainWindow() {
  if (openMainWindow_) openMainWindow_(exitStatus_);
}

void frm_systrayOnce::mnu_systray_exit_Click() {
  removeFromSysTray();
  // The running file is finished first: ending now would leave its output
  // half-written.
  exitRequested_ = true;
}

void frm_systrayOnce::conversionDone() {
  converted_ = true;
  removeFromSysTray();
  if (mainWindowRequested_) {
    openMainWindow();
    return;
  }
  if (exitRequested_ || waitBeforeEnd_ <= std::chrono::milliseconds::zero()) {
    emit programEnds(exitStatus_);
    return;
  }
  // The wait lets the icon be seen; asked for meanwhile, the main window takes over.
  QTimer::singleShot(waitBeforeEnd_, this, [this] {
    if (!mainWindowRequested_) emit programEnds(exitStatus_);
  });
}

void frm_systrayOnce::removeFromSysTray() {
  if (gSysTray_) gSysTray_->hide();
}

}  // namespace qm::startup
