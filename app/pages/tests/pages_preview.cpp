// Shows the main window and its pages on a temporary program folder, as a
// user sees them after setting a password, and saves one picture per view
// into the folder named by the argument: main_home, info, prgsettings and
// login in German (the default), the same with "_en" in English.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/controls/common/waits.h"
#include "app/pages/framework/message_box_prompter.h"
#include "app/pages/main_window/frm_mdi_main.h"
#include "app/pages/main_window/page_table.h"
#include "app/pages/password/frm_login.h"
#include "app/pages/password/login_prompt.h"
#include "app/pages/program_settings/frm_mdic_prgsettings.h"
#include "app/services/options/option_file.h"
#include "app/services/options/settings_protection.h"
#include "app/services/program/program_context.h"
#include "platform/print_system.h"

namespace {

namespace fs = std::filesystem;
using namespace qm;

constexpr float kSettleSeconds = 0.5f;  // lets the windows show and paint
constexpr int kTitleHeight = 24;

bool save(const QPixmap& picture, const QString& out, const QString& name) {
  const QString file = QDir(out).filePath(name + ".png");
  if (picture.save(file, "PNG")) return true;
  std::fprintf(stderr, "pages_preview: could not save %s\n", qPrintable(file));
  return false;
}

// A program folder as an installation has it, with a few recordings waiting
// and a backup folder not made yet.
void fillProgramFolder(const fs::path& folder, const std::string& language) {
  for (const char* file : {"deutsch.lng", "english.lng", "logo.y", "Quillmark.pdf"}) {
    fs::copy_file(fs::path(QM_PROGRAM_DIR) / file, folder / file);
  }
  fs::create_directories(folder / "data" / "in");
  fs::create_directories(folder / "data" / "out");
  std::ofstream(folder / "Quillmark.ini") << "[file]\n"
                                          << "sourcepath=" << (folder / "data" / "in").string() << "\n"
                                          << "targetpath=" << (folder / "data" / "out").string() << "/$YYYY\n"
                                          << "targetpathsourcefile=" << (folder / "data" / "backup").string() << "\n"
                                          << "targetformat=0\n"
                                          << "language=" << (folder / language).string() << "\n";
}

// Every view in one language; `suffix` ends the pictures' names.
bool preview(const QString& out, const std::string& language, const QString& suffix) {
  QTemporaryDir scratch;
  if (!scratch.isValid()) return false;
  const fs::path folder = fs::path(scratch.path().toStdString()) / "Brumholt Quillmark";
  fs::create_directories(folder);
  fillProgramFolder(folder, language);
  qputenv("XDG_CONFIG_HOME", scratch.filePath("config").toLocal8Bit());  // the registry store

  services::ProgramContext context(platform::ProgramLocation{folder.string(), "Quillmark"},
                                   services::systemPlatformServices());
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    context.screen = {screen->logicalDotsPerInchX(), screen->logicalDotsPerInchY()};
  }
  context.startup.optionfilepath = (folder / "Quillmark.ini").string();
  services::fkt_loadoptionfile(context);
  services::sub_saveprotection(context, services::passwordDigest("Quill!2024"), true);

  pages::MessageBoxPrompter prompter;
  pages::LoginPrompt loginPrompt(context);
  platform::RecordingPrintSystem printSystem;
  printSystem.installed = {"Büro_HP_LaserJet", "Labor_Kyocera"};
  printSystem.systemDefault = "Büro_HP_LaserJet";
  services::mod_print printer(context, printSystem);
  pages::ControlDialogs dialogs;
  pages::PageServices services{context, true,     false,   prompter, loginPrompt,
                               [](int) {}, false, nullptr, printer,
                               bindings::programFolderReaderFunctions(folder.string()), dialogs};
  pages::frm_mdi_main window(services, pages::mainWindowForms(services));
  window.Form_Load();
  window.show();
  controls::sub_waitsec(kSettleSeconds);
  bool saved = save(window.grab(), out, "main_home" + suffix);

  window.ShowForm("frm_mdic_info fra_help");
  controls::sub_waitsec(kSettleSeconds);
  saved = save(window.grab(), out, "info" + suffix) && saved;

  window.ShowForm("frm_mdic_prgsettings fra_settings");
  controls::sub_waitsec(kSettleSeconds);
  saved = save(window.grab(), out, "prgsettings" + suffix) && saved;

  // The prompt over the window, asking for the current password, after a
  // wrong entry.
  auto* settings = static_cast<pages::frm_mdic_prgsettings*>(window.pages().loadedPages("frm_mdic_prgsettings")[0]);
  pages::frm_login prompt(context, &window);
  prompt.load(settings->lbl_oldpassword->text());
  prompt.show();
  prompt.txt_password->setText("quill2024");
  prompt.cmd_login->click();
  controls::sub_waitsec(kSettleSeconds);
  // The virtual screen has no window manager: the prompt's frame and title
  // bar are drawn here as a desktop would.
  QPixmap login = window.grab();
  QPainter painter(&login);
  const QRect client(window.mapFromGlobal(prompt.mapToGlobal(QPoint(0, 0))), prompt.size());
  const QRect frame = client.adjusted(-1, -kTitleHeight, 1, 1);
  painter.fillRect(frame, QColor(0x2b, 0x4a, 0x75));
  painter.drawPixmap(client.topLeft(), prompt.grab());
  QFont title = painter.font();
  title.setBold(true);
  painter.setFont(title);
  painter.setPen(Qt::white);
  painter.drawText(QRect(frame.left() + 8, frame.top(), frame.width() - 16, kTitleHeight), Qt::AlignVCenter,
                   prompt.windowTitle());
  painter.end();
  saved = save(login, out, "login" + suffix) && saved;
  prompt.reject();
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pages_preview <out folder>\n");
    return 2;
  }
  QApplication app(argc, argv);
  const QString out = QString::fromLocal8Bit(argv[1]);
  if (!QDir().mkpath(out)) {
    std::fprintf(stderr, "pages_preview: cannot create %s\n", argv[1]);
    return 1;
  }
  const bool german = preview(out, "deutsch.lng", "");
  const bool english = preview(out, "english.lng", "_en");
  return german && english ? 0 : 1;
}
