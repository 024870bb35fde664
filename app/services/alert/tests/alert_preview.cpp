// Shows three alert windows as the program shows them (an error report, the
// engine's done-list notice, a rounded one), lets them arrive, and saves a
// screenshot of the whole screen to the PNG file named by the argument.
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "app/services/alert/alert_windows.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: alert_preview <screenshot.png>\n");
    return 2;
  }
  QApplication app(argc, argv);
  qm::services::AlertWindows alerts;
  alerts.DisplayMessage({"Function: fkt_convertmain()\r\nQuillmark 0.1.0\r\nError Number: 53\r\nError Line: 30\r\n"
                         "Error Description: File not found\r\n/data/run 7/x.vds\r\n\r\n\r\n13:05",
                         0, false, true, true, 0xC8C8FF, true});
  alerts.DisplayMessage({"x.vds is already in the done-list & was not converted again.", 10, false, true, true,
                         0xC0FFFF, false});
  alerts.DisplayMessage({"A rounded window with the close image.", 10, false, false, false, 0xFFE0C0, false});

  constexpr int kArrivedMs = 2000;  // the slowest window needs about 0.5 s
  int status = 1;
  QTimer::singleShot(kArrivedMs, [&] {
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    status = !screen.isNull() && screen.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
    if (status != 0) std::fprintf(stderr, "alert_preview: could not save %s\n", argv[1]);
    app.quit();
  });
  app.exec();
  return status;
}
