// Shows automatic operation on a temporary program folder where the desktop
// has no notification area, so the stand-in window takes the icon's place,
// and saves its picture into the folder named by the argument: systray.png
// in German (the default), systray_en.png in English.
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/controls/common/waits.h"
#include "app/pages/password/login_prompt.h"
#include "app/services/options/option_file.h"
#include "app/services/program/program_context.h"
#include "app/startup/frm_systray.h"

namespace {

namespace fs = std::filesystem;
using namespace qm;

constexpr float kSettleSeconds = 0.5f;  // lets the window show and paint
constexpr int kTitleHeight = 24;

bool preview(const QString& out, const std::string& language, const QString& suffix) {
  QTemporaryDir scratch;
  if (!scratch.isValid()) return false;
  const fs::path folder = fs::path(scratch.path().toStdString()) / "Brumholt Quillmark";
  fs::create_directories(folder / "data" / "in");
  for (const char* file : {"deutsch.lng", "english.lng"}) fs::copy_file(fs::path(QM_PROGRAM_DIR) / file, folder / file);
  std::ofstream(folder / "Quillmark.ini") << "[file]\n"
                                          << "sourcepath=" << (folder / "data" / "in").string() << "\n"
                                          << "targetpath=" << (folder / "data" / "out").string() << "\n"
                                          << "language=" << (folder / language).string() << "\n"
                                          << "[start]\nautostart=1\nsheduler=2\nminute=30\nfiletyp=2\n";
  qputenv("XDG_CONFIG_HOME", scratch.filePath("config").toLocal8Bit());  // the registry store

  services::ProgramContext context(platform::ProgramLocation{folder.string(), "Quillmark"},
                                   services::systemPlatformServices());
  context.startup.optionfilepath = (folder / "Quillmark.ini").string();
  services::fkt_loadoptionfile(context);
  pages::LoginPrompt loginPrompt(context);
  startup::frm_systray form(context, loginPrompt, {}, {});
  if (!form.load()) return false;
  QWidget& window = form.standIn();
  window.move(40, 40 + kTitleHeight);
  controls::sub_waitsec(kSettleSeconds);

  // The virtual screen has no window manager: the frame and title bar are
  // drawn here as a desktop would.
  const QPixmap client = window.grab();
  QPixmap picture(client.width() + 2, client.height() + kTitleHeight + 1);
  QPainter painter(&picture);
  painter.fillRect(picture.rect(), QColor(0x2b, 0x4a, 0x75));
  painter.drawPixmap(1, kTitleHeight, client);
  painter.drawPixmap(6, (kTitleHeight - 16) / 2, window.windowIcon().pixmap(16, 16));
  QFont title = painter.font();
  title.setBold(true);
  painter.setFont(title);
  painter.setPen(Qt::white);
  painter.drawText(QRect(28, 0, picture.width() - 36, kTitleHeight), Qt::AlignVCenter, window.windowTitle());
  painter.end();

  const QString file = QDir(out).filePath("systray" + suffix + ".png");
  if (picture.save(file, "PNG")) return true;
  std::fprintf(stderr, "systray_preview: could not save %s\n", qPrintable(file));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: systray_preview <out folder>\n");
    return 2;
  }
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  const QString out = QString::fromLocal8Bit(argv[1]);
  if (!QDir().mkpath(out)) {
    std::fprintf(stderr, "systray_preview: cannot create %s\n", argv[1]);
    return 1;
  }
  const bool german = preview(out, "deutsch.lng", "");
  const bool english = preview(out, "english.lng", "_en");
  return german && english ? 0 : 1;
}
