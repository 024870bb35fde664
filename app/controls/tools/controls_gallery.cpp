// Builds each group of controls in a window and saves a picture of it as
// <group>.png in the folder named by the argument; runs on any Qt platform,
// the offscreen one included.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <memory>

#include "app/controls/common/waits.h"
#include "app/controls/tools/gallery_dialogs.h"
#include "app/controls/tools/gallery_input.h"
#include "app/controls/tools/gallery_visual.h"
#include "app/controls/tools/gallery_window.h"
#include "platform/desktop/document_opener.h"
#include "platform/settings/file_registry_store.h"

namespace {

struct Group {
  const char* name;
  std::function<std::unique_ptr<QWidget>(const qm::controls::ControlsEnvironment&)> build;
};

const Group kGroups[] = {
    {"window", qm::controls::gallery::windowGroup},
    {"input", qm::controls::gallery::inputGroup},
    {"visual", qm::controls::gallery::visualGroup},
    {"splash", qm::controls::gallery::splashGroup},
};

// Groups of modal dialogs, each pictured while open.
struct DialogGroup {
  const char* name;
  std::function<QPixmap(const qm::controls::ControlsEnvironment&)> shoot;
};

const DialogGroup kDialogGroups[] = {
    {"open_dialog", qm::controls::gallery::openDialogGroup},
    {"folder_dialog", qm::controls::gallery::folderDialogGroup},
};

constexpr float kSettleSeconds = 0.5f;  // lets the windows show and paint

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: controls_gallery <out folder>\n");
    return 2;
  }
  QApplication app(argc, argv);
  const QString out = QString::fromLocal8Bit(argv[1]);
  if (!QDir().mkpath(out)) {
    std::fprintf(stderr, "controls_gallery: cannot create %s\n", argv[1]);
    return 1;
  }
  // The stores of the gallery's controls live only for this run.
  QTemporaryDir scratch;
  if (!scratch.isValid()) {
    std::fprintf(stderr, "controls_gallery: no temporary folder\n");
    return 1;
  }
  qm::platform::FileRegistryStore userStore(scratch.filePath("registry").toStdString());
  qm::platform::RecordingDocumentOpener opener;
  const qm::controls::ControlsEnvironment environment{
      {}, scratch.filePath("controls_gallery.ini").toStdString(), userStore, opener, scratch.path().toStdString(), 1};

  int status = 0;
  for (const Group& group : kGroups) {
    const std::unique_ptr<QWidget> window = group.build(environment);
    window->show();
    qm::controls::sub_waitsec(kSettleSeconds);
    const QString file = QDir(out).filePath(QString::fromLatin1(group.name) + ".png");
    if (!window->grab().save(file, "PNG")) {
      std::fprintf(stderr, "controls_gallery: could not save %s\n", qPrintable(file));
      status = 1;
    }
  }
  for (const DialogGroup& group : kDialogGroups) {
    const QString file = QDir(out).filePath(QString::fromLatin1(group.name) + ".png");
    const QPixmap picture = group.shoot(environment);
    if (picture.isNull() || !picture.save(file, "PNG")) {
      std::fprintf(stderr, "controls_gallery: could not save %s\n", qPrintable(file));
      status = 1;
    }
  }
  return status;
}
