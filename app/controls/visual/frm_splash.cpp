/*
 * Load takes the program folder's splash.y, or builtInSplashPicture when that read yields nothing.
 * It sizes and centres the window on the primary screen and starts surface_ from
 * fkt_desktopsnapshot of the window's rectangle. It then calls wipeColumn once per column,
 * repainting each time; paintEvent only draws surface_.
 */
#include "app/controls/visual/frm_splash.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QScreen>

#include "app/controls/visual/mod_splash.h"

namespace qm::controls {

frm_Splash::frm_Splash(const ControlsEnvironment& environment, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), programFolder_(environment.programFolder) {
  setWindowTitle(QStringLiteral("Form1"));
}

QImage frm_Splash::loadPicture() const {
  // The file's format is decided by its content, whatever its name says.
  QImageReader reader(QDir(QString::fromStdString(programFolder_)).filePath(QStringLiteral("splash.y")));
  reader.setDecideFormatFromContent(true);
  const QImage read = reader.read();
  return read.isNull() ? builtInSplashPicture() : read.convertToFormat(QImage::Format_RGB32);
}

void frm_Splash::Load() {
  picture_ = loadPicture();
  resize(picture_.size());
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->geometry().center() - rect().center());
  }
  surface_ = fkt_desktopsnapshot(QRect(pos(), size()), palette().color(QPalette::Window));
  show();
  QCoreApplication::processEvents();
  // The loop runs to width inclusive, one step past the last column. repaint paints at once, and
  // processEvents keeps the window updating while the loop blocks the event loop.
  for (int column = 0; column <= picture_.width(); ++column) {
    wipeColumn(picture_, surface_, column);
    repaint();
    QCoreApplication::processEvents();
  }
}

void frm_Splash::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, surface_);
}

}  // namespace qm::controls
