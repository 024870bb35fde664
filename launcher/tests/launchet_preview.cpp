// Shows two launcher windows as users meet them, one whose document started
// and one whose document has no viewer, and saves a picture of the screen's
// top left, where they stand, to the PNG file named by the argument.
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "launcher/tfrm_main.h"
#include "platform/desktop/file_starter.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: launchet_preview <screenshot.png>\n");
    return 2;
  }
  int qtArgumentCount = 1;
  QApplication app(qtArgumentCount, argv);
  using qm::launchet::LaunchSettings;
  using qm::launchet::Tfrm_Main;

  qm::platform::RecordingFileStarter started;
  LaunchSettings manual;
  manual.caption = "Quillmark manual";
  manual.file = "Quillmark.pdf";
  manual.labelText = "Opening the Quillmark manual ...";
  Tfrm_Main startedForm(manual, started);
  startedForm.show();

  qm::platform::RecordingFileStarter noViewer;
  noViewer.result = qm::platform::kStartNoAssociation;
  LaunchSettings report = manual;
  report.caption = "Weekly report";
  report.file = "Weekly report boiler 3.pdf";
  report.noviewermessage = "No PDF viewer found: click here to get one.";
  report.noviewerlink = "https://viewer.example/download";
  report.color = "clInfoBk";
  report.fontColor = "clMaroon";
  Tfrm_Main failedForm(report, noViewer);
  failedForm.move(startedForm.x(), startedForm.y() + startedForm.height() + 20);
  failedForm.show();

  constexpr int kShownMs = 1500;
  int status = 1;
  QTimer::singleShot(kShownMs, [&] {
    const int width = std::max(startedForm.width(), failedForm.width()) + 40;
    const int height = failedForm.y() + failedForm.height() + 20;
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, width, height);
    status = !shot.isNull() && shot.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
    if (status != 0) std::fprintf(stderr, "launchet_preview: could not save %s\n", argv[1]);
    app.quit();
  });
  app.exec();
  return status;
}
