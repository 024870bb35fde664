// Runs an UPDATE of the index program over a small folder of recordings,
// whose done-list already holds two of them, and saves the window as
// <out folder>/shot.png.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "indexer/catalyn_dialogs.h"
#include "indexer/frm_main.h"

namespace {

using qm::indexer::frm_main;

// Messages go to the terminal: a message box would stop the picture.
class PreviewDialogs : public qm::indexer::CatalynDialogs {
 public:
  // Answers every dialog without a window, so the event loop is never held by one.
  QString BrowseFolders(qm::controls::XQBrowseFolders&, QWidget*) override { return {}; }
  qm::indexer::OpenDialogResult OpenFileDialog(qm::indexer::modAPICommonDialog&, QWidget*, std::int16_t) override {
    return {0, {}, {}, true};
  }
  void MsgBox(QWidget*, const QString& text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
};

// Creates the parent folders first. True only when the file opens and every byte is written.
bool writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  // Exactly one argument, the output folder, is accepted; anything else exits with code 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: catalyn_preview <out folder>\n");
    return 2;
  }
  const QString outFolder = QString::fromLocal8Bit(argv[1]);
  // A fixed font keeps the picture independent of the desktop's font settings.
  QApplication::setFont(QFont("DejaVu Sans", 9));

  // The whole tree is removed when `work` goes out of scope at the end of main.
  QTemporaryDir work(QDir::tempPath() + "/plant-XXXXXX");
  const QString program = work.filePath("quillmark");
  const QString source = work.filePath("recordings");
  // Files in four subfolders. One is a .txt, and one name holds a line break, which the update
  // refuses.
  const char* recordings[] = {
      "line1/oven_2026-11-02.vds", "line1/oven_2026-11-03.vds", "line2/kiln_0815.vad", "line2/kiln_0816.vad",
      "press/press_a.qnd",         "press/press_a.qns",         "dryer/dryer_07.vbd",  "dryer/dryer_07.vbe",
      "line1/oven_notes.txt",      "line2/batch\n17.vev",
  };
  // The ini points sourcepath at the recordings folder. The done-list already names two
  // recordings, with "\r\n" line ends.
  bool written = writeFile(program + "/Quillmark.ini", "[file]\r\nsourcepath=" + QFile::encodeName(source) + "\r\n") &&
                 writeFile(program + "/sourcefiledb.dat", "oven_2026-11-02.vds\r\nkiln_0815.vad\r\n");
  // `&&` stops writing after the first failure, and `written` stays false.
  for (const char* recording : recordings) written = written && writeFile(source + "/" + recording, "recording");
  if (!written) {
    std::fprintf(stderr, "catalyn_preview: cannot write the recordings in %s\n", qPrintable(work.path()));
    return 1;
  }

  PreviewDialogs dialogs;
  frm_main window({QFile::encodeName(program).toStdString(), "Catalyn"}, dialogs);
  window.show();
  window.activateWindow();
  int status = 1;
  // After UpdateEnded, a 500 ms delay lets the window repaint before it is grabbed. The status
  // becomes 0 only when the PNG is saved, and the application then quits.
  QObject::connect(&window, &frm_main::UpdateEnded, [&] {
    QTimer::singleShot(500, [&] {
      QDir().mkpath(outFolder);
      status = window.grab().save(QDir(outFolder).filePath("shot.png")) ? 0 : 1;
      application.quit();
    });
  });
  // The update starts 200 ms into the event loop, after the window has been shown.
  QTimer::singleShot(200, [&] { window.cmd_updateindexfile_Click(); });
  application.exec();
  return status;
}
