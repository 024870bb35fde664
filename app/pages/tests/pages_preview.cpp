// Shows the main window and its pages on a temporary program folder, as a
// user sees them after setting a password, and saves one picture per view
// into the folder named by the argument: main_home, info, prgsettings,
// login, the four views of the conversion settings page (settings_properties,
// settings_optionfile, settings_option, settings_more) and its template
// dialog with the preview of a QN recording (template_dialog), the schedule
// view of the run page (run_auto), its manual view after a run (run_manu)
// and its open dialog with the preview of a QN recording (run_open_dialog)
// in German (the default), the same with "_en" in English.
// The QN builder comes first: Qt's "slots" macro would rename its member.
#include "testsupport/qn_file_builder.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QTimer>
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
#include <functional>

#include "app/controls/common/waits.h"
#include "app/engine/convert_main.h"
#include "app/engine/converter_table.h"
#include "app/engine/frame/engine_context.h"
#include "app/pages/framework/message_box_prompter.h"
#include "app/pages/main_window/frm_mdi_main.h"
#include "app/pages/main_window/page_table.h"
#include "app/pages/password/frm_login.h"
#include "app/pages/password/login_prompt.h"
#include "app/pages/program_settings/frm_mdic_prgsettings.h"
#include "app/pages/run_page/frm_mdic_run.h"
#include "app/pages/run_page/run_manual_frame.h"
#include "app/pages/settings_page/frm_mdic_settings.h"
#include "app/services/ini_registry/cls_ini.h"
#include "app/services/options/option_file.h"
#include "app/services/options/settings_protection.h"
#include "app/services/program/program_context.h"
#include "platform/printing/print_system.h"
#include "testsupport/damage.h"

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
                                          << "language=" << (folder / language).string() << "\n"
                                          << "[start]\nsheduler=1\nday=1\nhour=6\nminute=30\nautostart=1\n"
                                          << "filetyp=3\nfiletypuserdef=*.qnd\n"
                                          << "[service]\ntimeoutcountsec=460\n";
}

// The window with `dialog` over it. The virtual screen has no window
// manager: the dialog's frame and title bar are drawn here as a desktop
// would; a dialog taller than the window gets a taller picture.
QPixmap withDialog(QWidget& window, QWidget& dialog) {
  const QPixmap behind = window.grab();
  const QRect client(window.mapFromGlobal(dialog.mapToGlobal(QPoint(0, 0))), dialog.size());
  const QRect frame = client.adjusted(-1, -kTitleHeight, 1, 1);
  QPixmap picture(behind.rect().united(frame).size());
  picture.fill(QColor(0x3a, 0x6e, 0xa5));  // the desktop around the window
  QPainter painter(&picture);
  painter.drawPixmap(0, 0, behind);
  painter.fillRect(frame, QColor(0x2b, 0x4a, 0x75));
  painter.drawPixmap(client.topLeft(), dialog.grab());
  QFont title = painter.font();
  title.setBold(true);
  painter.setFont(title);
  painter.setPen(Qt::white);
  painter.drawText(QRect(frame.left() + 8, frame.top(), frame.width() - 16, kTitleHeight), Qt::AlignVCenter,
                   dialog.windowTitle());
  painter.end();
  return picture;
}

// A QN recording of a boiler: three channels, a minute of scans.
qm::testsupport::QnFileDescription boilerRecording() {
  constexpr std::int32_t k20240524Morning = 1716508800 + 8 * 3600;
  constexpr int kScans = 60;
  testsupport::QnFileDescription file;
  file.comment = "Kessel 3 Abnahme";
  file.startEndTime = {k20240524Morning, 0, k20240524Morning + kScans - 1, 0};
  const char* const tags[][3] = {{"TI-101", "Vorlauf", "degC"}, {"TI-102", "Ruecklauf", "degC"}, {"PI-201", "Druck", "bar"}};
  for (std::uint32_t i = 0; i < 3; ++i) {
    testsupport::QnChannelDescription channel;
    channel.tag = tags[i][0];
    channel.name = tags[i][1];
    channel.unit = tags[i][2];
    channel.position = i;
    file.channels.push_back(channel);
  }
  file.groups = {{"Kessel", {}}};
  testsupport::QnFifoDescription fifo;
  fifo.samplingInterval = 1000;
  for (std::int32_t k = 0; k < kScans; ++k) {
    fifo.scans.push_back({0, k20240524Morning + k, 0,
                          {{0, static_cast<std::uint32_t>(815 + k % 7)}, {0, static_cast<std::uint32_t>(640 + k % 5)},
                           {0, static_cast<std::uint32_t>(23 + k % 3)}}});
  }
  // The serial number's nine characters, seven bits each from the top.
  std::uint64_t serial = 0;
  const char* const serialText = "S5T104711";
  for (int i = 0; i < 9; ++i) serial |= std::uint64_t{static_cast<unsigned char>(serialText[i])} << (56 - 7 * i);
  file.units = {{static_cast<std::int64_t>(serial), 0, 0, {fifo}}};
  return file;
}

// The conversion settings a user keeps: templates with a macro, printing
// with the report deleted, a name pattern, a channel list and a time window;
// recordings and templates waiting in their folders.
void fillConversionSettings(const fs::path& folder, services::ProgramContext& context) {
  fs::create_directories(folder / "vorlagen");
  std::ofstream(folder / "vorlagen" / "Bericht_Kessel.xltx") << "x";
  std::ofstream(folder / "vorlagen" / "Alarme.xltx") << "x";
  std::ofstream(folder / "data" / "in" / "Bericht_Tagesmittel.xlsx") << "x";
  testsupport::writeImage(folder / "data" / "in" / "Kessel_3_20240524.qnd",
                          testsupport::buildQnFile(boilerRecording()).bytes);
  services::clsINI ini(context.program);
  ini.setINIFile((folder / "Quillmark.ini").string());
  const std::pair<const char*, std::string> file[] = {
      {"targetformat", "2"},
      {"excelsourcefile", (folder / "vorlagen" / "Bericht_Kessel.xltx").string()},
      {"runexcelmakro", "1"},
      {"targetname", "1"},
      {"targetnameformat", ">$S_$YYYY$MM$DD_$HH$mm"},
      {"sourcenamesametarget", "0"},
      {"row", "5"},
      {"col", "2"},
      {"userdef1", "Werk Nord, Halle B"},
      {"userdef2", "Linie 4"},
      {"userdef3", "Prüfer: M. Keller"},
      {"alarminclusive", "1"},
      {"messageinclusive", "1"},
      {"scaleinfoinclusive", "1"},
      {"excelsourcefilealarmseparate", "1"},
      {"excelsourcefilealarm", (folder / "vorlagen" / "Alarme.xltx").string()},
      {"almlsuffix", "_AL_ML"},
      {"printfile", "1"},
      {"printer", "Büro_HP_LaserJet"},
      {"delreportfile", "1"},
      {"printpage", "Tabelle1|Auswertung"},
  };
  for (const auto& [key, value] : file) ini.CreateKeyValue("file", key, value);
  ini.CreateKeyValue("userdefined", "Channels", "1|2|3|31|");
  ini.CreateKeyValue("userdefined", "TimeSelect", "1");
  ini.CreateKeyValue("userdefined", "TimeStart", "06:00:00");
  ini.CreateKeyValue("userdefined", "TimeStop", "22:00:00");
}

// The file dialog that `open` shows, on the source folder, the recording
// selected as a user does, after choosing `filter` when one is given.
bool fileDialog(QWidget& window, const std::function<void()>& open, const QString& out, const QString& name,
                const QString& filter = {}) {
  bool saved = false;
  QTimer::singleShot(0, [&] {
    QFileDialog* dialog = nullptr;
    for (int wait = 0; wait < 50 && !dialog; ++wait) {
      controls::sub_waitsec(0.1f);
      dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    }
    if (!dialog) {
      std::fprintf(stderr, "pages_preview: the template dialog did not open\n");
      return;
    }
    // Over the window's middle, its title bar on the screen.
    dialog->move(window.mapToGlobal(QPoint((window.width() - dialog->width()) / 2, kTitleHeight)));
    if (!filter.isEmpty()) dialog->setNameFilter(filter);
    QAbstractItemView* list = dialog->findChild<QAbstractItemView*>("treeView");
    QModelIndex recording;
    for (int wait = 0; wait < 50 && !recording.isValid(); ++wait) {
      controls::sub_waitsec(0.1f);
      for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
        const QModelIndex entry = list->model()->index(row, 0, list->rootIndex());
        if (entry.data().toString().endsWith(".qnd")) recording = entry;
      }
    }
    list->setFocus();  // the name box takes the selected name only without the focus
    list->selectionModel()->setCurrentIndex(recording,
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    controls::sub_waitsec(kSettleSeconds);
    saved = save(withDialog(window, *dialog), out, name);
    dialog->reject();
  });
  open();
  return saved;
}

// Two recordings of the morning converted to CSV from the run page, then the
// next files listed for a run.
bool manualRun(QWidget& window, pages::PageServices& services, pages::RunManualFrame& frame, const fs::path& folder,
               const QString& out, const QString& name) {
  services::OptionFileSettings& options = services.context.options;
  options.targetformat = 0;
  options.printfile = false;
  options.delreportfile = false;
  engine::EngineContext engine(services.context, services.readers.qn, {}, services.readers.vel,
                               services.readers.sorrel, services.readers.lumo, services.readers.teal);
  const engine::ConverterTable converters = engine::standardConverterTable();
  services.convertMain = [&](const std::string& source, const std::string& subPath, const std::string& targetName,
                             bool interactive) {
    return engine::fkt_convertmain(engine, converters, source, subPath, targetName, interactive);
  };
  QList<QUrl> recordings;
  for (const char* file : {"Linie4_Ofen1_20240524.qnd", "Linie4_Ofen2_20240524.qnd"}) {
    const fs::path path = folder / "data" / "in" / file;
    testsupport::writeImage(path, testsupport::buildQnFile(boilerRecording()).bytes);
    recordings.push_back(QUrl::fromLocalFile(QString::fromStdString(path.string())));
  }
  frame.lst_manuopen_DragDrop(recordings);
  frame.cmd_manuconvertstart_Click();
  services.convertMain = {};

  QList<QUrl> next;
  for (const char* file : {"Presse_7_20240525.vds", "Trockner_2_20240525.vbd", "Kessel_3_20240525.qnd"}) {
    next.push_back(QUrl::fromLocalFile(QString::fromStdString((folder / "data" / "in" / file).string())));
  }
  frame.lst_manuopen_DragDrop(next);
  frame.txt_manuopen->setText(next.front().toLocalFile());
  controls::sub_waitsec(kSettleSeconds);
  return save(window.grab(), out, name);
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
  fillConversionSettings(folder, context);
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
                               bindings::programFolderReaderFunctions(QM_PROGRAM_DIR), dialogs, {}, {}};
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
  const QPixmap login = withDialog(window, prompt);
  saved = save(login, out, "login" + suffix) && saved;
  prompt.reject();

  for (const char* view : {"fra_properties", "fra_optionfile", "fra_option", "fra_more"}) {
    window.ShowForm(std::string("frm_mdic_settings ") + view);
    controls::sub_waitsec(kSettleSeconds);
    saved = save(window.grab(), out, QString("settings_") + (view + 4) + suffix) && saved;
  }
  auto* conversion = static_cast<pages::frm_mdic_settings*>(window.pages().loadedPages("frm_mdic_settings")[0]);
  const QString allFiles = suffix.isEmpty() ? "Alle Dateien (*.*)" : "All files (*.*)";
  saved = fileDialog(window, [conversion] { conversion->cmd_excelsourcefile_Click(); }, out,
                     "template_dialog" + suffix, allFiles) &&
          saved;

  window.ShowForm("frm_mdic_run fra_auto");
  controls::sub_waitsec(kSettleSeconds);
  saved = save(window.grab(), out, "run_auto" + suffix) && saved;

  window.ShowForm("frm_mdic_run fra_manu");
  auto* run = static_cast<pages::frm_mdic_run*>(window.pages().loadedPages("frm_mdic_run")[0]);
  saved = fileDialog(window, [run] { run->fra_manu->cmd_manuopen_Click(); }, out, "run_open_dialog" + suffix) && saved;
  saved = manualRun(window, services, *run->fra_manu, folder, out, "run_manu" + suffix) && saved;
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
