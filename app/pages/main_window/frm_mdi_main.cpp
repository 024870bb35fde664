/*
 * Assembles the main window in code: menus, a white header, a gradient explorer bar of link
 * labels, a toolbar and a status bar around an MDI area whose pages PageForms keeps. Every menu
 * item and link carries a "<form> <frame>" text that goes to ShowForm, and the toolbar's drop-down
 * buttons pop up the same menus. The constructor only builds widgets. Form_Load, run afterwards,
 * loads the options, translates, builds the toolbar, swaps in the translated link texts and opens
 * the home page, with each step isolated. The Exit item and closing the window both go through
 * ExitProgram, which may save pending edits.
 */
#include "app/pages/main_window/frm_mdi_main.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPalette>
#include <QScreen>
#include <QVBoxLayout>

#include "app/controls/common/waits.h"
#include "app/controls/dialogs/close_button.h"
#include "app/controls/visual/frm_splash.h"
#include "app/controls/visual/link_label.h"
#include "app/controls/visual/uc_toolbar.h"
#include "app/pages/framework/artwork.h"
#include "app/services/files/shell_execute.h"
#include "app/services/forms/translate_form.h"
#include "app/services/helpers/twips.h"
#include "app/services/languages/language_file.h"
#include "app/services/options/option_file.h"
#include "app/services/program/program_context.h"
#include "app/services/program/program_name.h"
#include "app/services/program/program_version.h"

namespace qm::pages {
namespace {

// Put between the version text and each marker in the status text.
constexpr char kMarkerSeparator[] = "       |       ";
constexpr int kWaitSplashSeconds = 2;
constexpr int kShowHidden = 0;
// Status handed to endProgram for a normal end.
constexpr int kExitStatus = 0;

// A link of the explorer bar: its place in twips, the hidden label its text
// comes from and the page it opens.
struct ExplorerLink {
  const char* name;
  int left;
  int top;
  // Index in lbl_isExplorerBar1 of the hidden label whose text replaces designText during
  // Form_Load.
  int textLabel;
  const char* designText;
  const char* opens;
};
// The link text indexes {0–6, 8, 11} never meet the heading indexes {7, 9, 10}, so both tables can
// share the one lbl_isExplorerBar1 map without overwriting each other.
constexpr ExplorerLink kLinks[] = {
    {"cmd_explorerbar_home", 480, 720, 0, "Startseite", "frm_mdic_home fra_home"},
    {"cmd_explorerbar_manu", 480, 1080, 1, "Manuelles konvertieren", "frm_mdic_run fra_manu"},
    {"cmd_explorerbar_auto", 480, 1440, 2, "Automatisches konvertieren", "frm_mdic_run fra_auto"},
    {"cmd_explorerbar_properties", 360, 2520, 5, "Programmeinstellungen", "frm_mdic_settings fra_properties"},
    {"cmd_explorerbar_optionfile", 360, 2880, 3, "Dateiformat", "frm_mdic_settings fra_optionfile"},
    {"cmd_explorerbar_option", 360, 3240, 4, "Alarme / Meldungen", "frm_mdic_settings fra_option"},
    {"cmd_explorerbar_more", 360, 3600, 8, "Optionen", "frm_mdic_settings fra_more"},
    {"cmd_explorerbar_prgsettings", 360, 4800, 11, "Settings", "frm_mdic_prgsettings fra_settings"},
    {"cmd_explorerbar_info", 360, 6000, 6, "Hilfe", "frm_mdic_info fra_help"},
};

struct Heading {
  int index;
  int top;
  const char* caption;
};
// Each heading gives its lbl_isExplorerBar1 index and its top position in twips.
constexpr Heading kHeadings[] = {{7, 2100, "Optionen"}, {10, 4320, "Program Optionen"}, {9, 5580, "About"}};

// Design size and strips, in twips.
constexpr int kDesignWidth = 13275;
// The constructor converts the design width and height to pixels for the window's first size.
constexpr int kDesignHeight = 11220;
constexpr int kHeaderHeight = 1005;
constexpr int kExplorerWidth = 3315;
constexpr int kStatusHeight = 375;

// Runs one step of the load; a failing step is skipped.
template <typename Step>
void step(Step&& work) {
  // Every exception, of any type, is swallowed, so the load goes on with the next step; whatever
  // the failing step had already changed stays changed.
  try {
    work();
  } catch (...) {
  }
}

}  // namespace

// area is declared before pageForms_, and members are built in declaration order, so the area
// exists before pageForms_ takes a reference to it.
frm_mdi_main::frm_mdi_main(PageServices& services, FormTable forms)
    : area(new QMdiArea(this)),
      services_(services),
      environment_(controls::controlsEnvironment(services.context)),
      pageForms_(*area, std::move(forms)) {
  setObjectName("frm_mdi_main");
  setWindowTitle("Quillmark");
  const services::ScreenResolution& screen = services.context.screen;
  resize(qRound(services::fkt_twipstopixelsx(screen, kDesignWidth)),
         qRound(services::fkt_twipstopixelsy(screen, kDesignHeight)));
  area->setObjectName("area");
  area->setBackground(QColor(0xa0, 0xa8, 0xb4));
  // The menus are built first because buildToolbar, run later in Form_Load, takes its button
  // captions from their titles.
  buildMenus();
  buildHeader();
  buildExplorerBar();
  buildStatusBar();
  ucToolbar1 = new controls::ucToolbar(this);
  ucToolbar1->setObjectName("ucToolbar1");

  // Top to bottom: toolbar, header, then the explorer bar beside the MDI area, and the status bar.
  // The MDI area takes all spare width and height through its stretch factor of 1.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(ucToolbar1);
  layout->addWidget(pictop);
  auto* middle = new QHBoxLayout;
  middle->setSpacing(0);
  middle->addWidget(pic_explorerbar);
  middle->addWidget(area, 1);
  layout->addLayout(middle, 1);
  layout->addWidget(picStatus);

  connect(ucToolbar1, &controls::ucToolbar::ButtonDropDown, this, &frm_mdi_main::ucToolbar1_ButtonDropDown);
  services_.mainWindow = this;
}

// splash_ is non-null here only when Form_Load never reached the delete in its last step; deleting
// nullptr does nothing.
frm_mdi_main::~frm_mdi_main() { delete splash_; }

void frm_mdi_main::buildHeader() {
  const services::ScreenResolution& screen = services_.context.screen;
  pictop = new QWidget(this);
  pictop->setObjectName("pictop");
  pictop->setFixedHeight(qRound(services::fkt_twipstopixelsy(screen, kHeaderHeight)));
  pictop->setAutoFillBackground(true);
  QPalette white = pictop->palette();
  white.setColor(QPalette::Window, Qt::white);
  pictop->setPalette(white);
  pic_brumholt = new QLabel(pictop);
  pic_brumholt->setObjectName("pic_brumholt");
  pic_brumholt->setProperty("Tag", "|L-");
  auto* header = new QHBoxLayout(pictop);
  // The stretch pushes the logo to the right edge, 240 twips in from it.
  header->setContentsMargins(0, 0, qRound(services::fkt_twipstopixelsx(screen, 240)), 0);
  header->addStretch(1);
  header->addWidget(pic_brumholt);
}

void frm_mdi_main::buildExplorerBar() {
  const services::ScreenResolution& screen = services_.context.screen;
  const auto px = [&](int twips) { return qRound(services::fkt_twipstopixelsx(screen, twips)); };
  const auto py = [&](int twips) { return qRound(services::fkt_twipstopixelsy(screen, twips)); };

  pic_explorerbar = new QWidget(this);
  pic_explorerbar->setObjectName("pic_explorerbar");
  pic_explorerbar->setFixedWidth(px(kExplorerWidth));
  pic_explorerbar->setAutoFillBackground(true);
  // Grey under a blue wash, the bar's own background picture.
  QLinearGradient wash(0, 0, 0, 1);
  // ObjectMode makes the range 0 to 1 span the bar's own rectangle, so the wash runs from top to
  // bottom at any bar height.
  wash.setCoordinateMode(QGradient::ObjectMode);
  wash.setColorAt(0, QColor(0x3a, 0x5f, 0x95));
  wash.setColorAt(1, QColor(0x80, 0x80, 0x80));
  QPalette palette = pic_explorerbar->palette();
  palette.setBrush(QPalette::Window, wash);
  pic_explorerbar->setPalette(palette);

  // A hidden holder for the link text labels; they exist only to be translated and then read back
  // in Form_Load.
  Picture1 = new QWidget(this);
  Picture1->setObjectName("Picture1");
  Picture1->hide();

  QFont bold = font();
  bold.setBold(true);
  for (const Heading& heading : kHeadings) {
    auto* label = new QLabel(heading.caption, pic_explorerbar);
    // Every heading shares this object name and is told apart only by its index property.
    label->setObjectName("lbl_isExplorerBar1");
    label->setProperty(services::kControlIndexProperty, heading.index);
    label->setFont(bold);
    label->setStyleSheet("color: #ffffff;");
    // As wide as the bar allows, so a longer translation still fits.
    label->setGeometry(px(360), py(heading.top), px(kExplorerWidth - 480), label->sizeHint().height());
    lbl_isExplorerBar1[heading.index] = label;
  }
  QFont linkFont("MS Sans Serif");
  linkFont.setPointSizeF(8.25);
  linkFont.setUnderline(true);
  for (const ExplorerLink& link : kLinks) {
    // The hidden text label takes the same object name with its own index, while the visible
    // LinkLabel shows designText until Form_Load copies the translated text.
    auto* text = new QLabel(link.designText, Picture1);
    text->setObjectName("lbl_isExplorerBar1");
    text->setProperty(services::kControlIndexProperty, link.textLabel);
    lbl_isExplorerBar1[link.textLabel] = text;

    auto* label = new controls::LinkLabel(environment_, pic_explorerbar);
    label->setObjectName(link.name);
    label->setBackStyle(0);
    label->setRememberVisitedLink(false);
    // All four looks get white and the same font, so hovering, clicking or a visited link changes
    // nothing visible.
    for (const auto look : {controls::LinkLabel::Look::Active, controls::LinkLabel::Look::Hover,
                            controls::LinkLabel::Look::Click, controls::LinkLabel::Look::Visited}) {
      label->setLinkColor(look, controls::OleColor(0xFFFFFF));
      label->setLinkFont(look, linkFont);
    }
    label->setDisplayedText(link.designText);
    label->move(px(link.left), py(link.top));
    const std::string opens = link.opens;
    // For example, a click on the "Dateiformat" link calls ShowForm("frm_mdic_settings
    // fra_optionfile").
    connect(label, &controls::LinkLabel::Click, this, [this, opens] { ShowForm(opens); });
    // Keyed by name, which Form_Load's links.at(link.name) relies on.
    links[link.name] = label;
  }
}

QMenu* frm_mdi_main::menu(const char* name, const QString& caption,
                          const std::vector<std::pair<QString, std::string>>& items) {
  auto* menu = new QMenu(caption, this);
  menu->setObjectName(name);
  // Indexes count every entry, separators included: in mnu_file, Home is 0, the separator 1 and
  // "&Exit" 2.
  for (std::size_t i = 0; i < items.size(); ++i) {
    QAction* item = menu->addAction(items[i].first);
    item->setObjectName(QString(name) + "_item");
    item->setProperty(services::kControlIndexProperty, static_cast<int>(i));
    // A "-" caption becomes a separator and is never connected.
    if (items[i].first == "-") {
      item->setSeparator(true);
      continue;
    }
    const std::string opens = items[i].second;
    // An item with an empty target stays unconnected here; buildMenus wires Exit and Help by their
    // action index.
    if (!opens.empty()) connect(item, &QAction::triggered, this, [this, opens] { ShowForm(opens); });
  }
  return menu;
}

void frm_mdi_main::buildMenus() {
  mnu_file = menu("mnu_file", "&Menu", {{"Home", "frm_mdic_home fra_home"}, {"-", ""}, {"&Exit", ""}});
  // Action 2 is "&Exit", because the separator at index 1 counts.
  connect(mnu_file->actions()[2], &QAction::triggered, this, &frm_mdi_main::mnu_file_Exit);
  mnu_export = menu("mnu_export", "&Export",
                    {{"&Manualy", "frm_mdic_run fra_manu"}, {"&Automatic", "frm_mdic_run fra_auto"}});
  mnu_option = menu("mnu_option", "&Data Option",
                    {{"Program...", "frm_mdic_settings fra_properties"},
                     {"-", ""},
                     {"&File...", "frm_mdic_settings fra_optionfile"},
                     {"&Alarm Events...", "frm_mdic_settings fra_option"},
                     {"&Optionen", "frm_mdic_settings fra_more"}});
  mnu_prgoption = menu("mnu_prgoption", "&Program Option", {{"&Settings...", "frm_mdic_prgsettings fra_settings"}});
  mnu_help = menu("mnu_help", "&?", {{"&Help", ""}, {"&About...", "frm_mdic_info fra_help"}});
  // Action 0 is "&Help", which has no page target and opens the help PDF instead.
  connect(mnu_help->actions()[0], &QAction::triggered, this, &frm_mdi_main::mnu_help_Help);
}

void frm_mdi_main::buildStatusBar() {
  picStatus = new QWidget(this);
  picStatus->setObjectName("picStatus");
  picStatus->setFixedHeight(qRound(services::fkt_twipstopixelsy(services_.context.screen, kStatusHeight)));
  lbl_statusbarMain = new QLabel("V", picStatus);
  lbl_statusbarMain->setObjectName("lbl_statusbarMain");
  QFont arial("Arial");
  arial.setPointSizeF(8.25);
  arial.setBold(true);
  lbl_statusbarMain->setFont(arial);
  auto* layout = new QHBoxLayout(picStatus);
  layout->setContentsMargins(8, 0, 8, 0);
  layout->addWidget(lbl_statusbarMain, 1);
}

void frm_mdi_main::buildToolbar() {
  ucToolbar1->Initialize(kToolbarImageSize, true, true, true);
  const QImage strip = toolbarStrip();
  // When the strip cannot be loaded, no bitmap is added but the buttons are still created.
  if (!strip.isNull()) ucToolbar1->AddBitmap(strip, kToolbarMaskColor);
  // The separator comes first, and then one button per menu in the same order as the menus array
  // that ucToolbar1_ButtonDropDown maps from kFirstMenuButton on.
  ucToolbar1->AddButton({}, -1, {}, controls::ucToolbar::kStyleSeparator);
  const std::pair<QMenu*, int> buttons[] = {{mnu_file, kImageHome},
                                            {mnu_export, kImageExport},
                                            {mnu_option, kImageDataOptions},
                                            {mnu_prgoption, kImageProgramSettings},
                                            {mnu_help, kImageHelp}};
  for (const auto& [menu, image] : buttons) {
    ucToolbar1->AddButton(menu->title(), image, {}, controls::ucToolbar::kStyleWholeDropDown);
  }
  // Fixed to the height the toolbar reports once its buttons are in, so the layout gives it
  // exactly that height.
  ucToolbar1->setFixedHeight(ucToolbar1->ToolbarHeight());
}

void frm_mdi_main::Form_Load() {
  services::ProgramContext& context = services_.context;
  step([&] {
    // A missing or unreadable logo.y gives a null image and an empty pixmap rather than an
    // exception.
    const QImage logo(QString::fromStdString(context.program.folder + "/logo.y"));
    pic_brumholt->setPixmap(QPixmap::fromImage(logo));
  });
  step([] { QCoreApplication::processEvents(); });
  // Runs before buildToolbar and before the link-text copy, which read menu titles and label texts
  // later.
  step([&] { services::sub_translateform(context, *this, context.options.language); });
  step([&] { context.runtime.mainwindowshown = true; });
  step([&] { hide(); });
  step([&] {
    // Centres the window on the primary screen's full geometry: a 1920×1080 screen and a 1000×800
    // window give left 460 and top 140. With no primary screen, the window stays where it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect available = screen->geometry();
      move(available.left() + (available.width() - width()) / 2, available.top() + (available.height() - height()) / 2);
    }
  });
  step([&] {
    // With NOSPLASH set, splash_ stays null and the closing step returns at once.
    if (services_.NOSPLASH) return;
    splash_ = new controls::frm_Splash(environment_);
    splash_->Load();
    splash_->activateWindow();
    controls::sub_waitsec(kWaitSplashSeconds);
  });
  step([&] {
    // The steps after this one (version markers, close button, service check) read the options
    // loaded here.
    services::fkt_loadoptionfile(context);
    QCoreApplication::processEvents();
  });
  step([&] { buildToolbar(); });
  // Cached once; SetStatusbar falls back to this text for an empty argument, and nothing in this
  // file recomputes it.
  step([&] { versionText_ = QString::fromStdString(versionWithMarkers()); });
  step([&] { SetStatusbar({}); });
  step([&] { controls::EnableCloseButton(this, context.options.settingsunlocked); });
  step([&] {
    for (const ExplorerLink& link : kLinks) {
      // at() throws on a missing name or index; the step wrapper then drops the rest of this loop.
      links.at(link.name)->setDisplayedText(lbl_isExplorerBar1.at(link.textLabel)->text());
    }
  });
  step([&] {
    // Only ever sets the flag to true; a false answer leaves any earlier value as it was.
    if (IsServiceInstalled()) context.runtime.serviceinstalled = true;
  });
  // ExitProgram's save question depends on this flag, which starts clear once the load is done.
  step([&] { context.runtime.settingsdirty = false; });
  step([&] { ShowForm("frm_mdic_home fra_home"); });
  step([&] {
    // splash_ is null with NOSPLASH or when the splash step failed before assigning it.
    if (!splash_) return;
    splash_->activateWindow();
    controls::sub_waitsec(kWaitSplashSeconds);
    delete splash_;
    splash_ = nullptr;
  });
}

// Markers come in the fixed order FDA, Debug, Config, PROTECTION. For example, FDA plus a settings
// password gives version + separator + "FDA" + separator + "PROTECTION".
std::string frm_mdi_main::versionWithMarkers() const {
  const services::ProgramContext& context = services_.context;
  std::string text = services::pageVersionText();
  if (context.startup.FDA) text += std::string(kMarkerSeparator) + "FDA";
  if (context.startup.DEBUG) text += std::string(kMarkerSeparator) + "--> Debug mode <--";
  if (services_.CONFIGURATION) text += std::string(kMarkerSeparator) + "--> Config mode <--";
  if (!context.options.settingspassword.empty()) text += std::string(kMarkerSeparator) + "PROTECTION";
  return text;
}

void frm_mdi_main::SetStatusbar(const QString& text) {
  lbl_statusbarMain->setText(text.isEmpty() ? versionText_ : text);
  // repaint() paints at once rather than waiting for the event loop, so the text shows even during
  // long work.
  lbl_statusbarMain->repaint();
}

void frm_mdi_main::ShowForm(const std::string& text) { pageForms_.ShowForm(text); }

bool frm_mdi_main::IsServiceInstalled() const { return services_.serviceInstalled(); }

void frm_mdi_main::mnu_file_Exit() {
  const services::OptionFileSettings& options = services_.context.options;
  // Without a settings password the gate is skipped. With one, settingsunlocked after the prompt
  // decides, and a locked result returns without any question.
  if (!options.settingspassword.empty()) {
    services_.passwordPrompt.show({});
    if (!options.settingsunlocked) return;
  }
  ExitProgram();
}

bool frm_mdi_main::ExitProgram() {
  const services::RuntimeFlags& runtime = services_.context.runtime;
  // No question is asked when neither flag is set. Cancel returns false and the program goes on;
  // No ends the program without saving.
  if (runtime.settingsdirty || runtime.runpagedirty) {
    const int answer = services_.prompter.MsgBox(services::fkt_translatemsg(services_.context, "SaveChanges"),
                                                 vbYesNoCancel | vbQuestion, "");
    if (answer == vbCancel) return false;
    if (answer == vbYes) {
      if (runtime.runpagedirty) {
        // Every loaded run page that is an EditingPage is saved; pages already closed are not in
        // loadedPages.
        for (Page* page : pageForms_.loadedPages("frm_mdic_run")) {
          if (auto* editing = dynamic_cast<EditingPage*>(page)) editing->sub_optionSave();
        }
      }
      // Read after the run page's save, which saves the settings page's
      // edits first when there are any.
      if (runtime.settingsdirty) {
        for (Page* page : pageForms_.loadedPages("frm_mdic_settings")) {
          if (auto* editing = dynamic_cast<EditingPage*>(page)) editing->sub_optionSave();
        }
      }
    }
  }
  services_.endProgram(kExitStatus);
  // True also when the end is only deferred for a run; closeEvent checks exitAfterRun to tell the
  // two cases apart.
  return true;
}

void frm_mdi_main::mnu_help_Help() {
  const services::ProgramContext& context = services_.context;
  // The same help PDF path that the information page's help button opens.
  services::fkt_shellexecute(*context.platformServices.documentOpener,
                             context.program.folder + "/" + services::fkt_exename(context.program, false) + ".pdf",
                             "Open", "", "", kShowHidden);
}

void frm_mdi_main::ucToolbar1_ButtonDropDown(std::int32_t button, std::int32_t x, std::int32_t y) {
  QMenu* const menus[] = {mnu_file, mnu_export, mnu_option, mnu_prgoption, mnu_help};
  // mnu_file is button 2, so button 4 gives index 2, which is mnu_option; buttons below 2 or above
  // 6 are ignored.
  constexpr std::int32_t kFirstMenuButton = 2;
  const std::int32_t index = button - kFirstMenuButton;
  if (index < 0 || index >= static_cast<std::int32_t>(std::size(menus))) return;
  // x and y are mapped from this window to screen coordinates for popup.
  menus[index]->popup(mapToGlobal(QPoint(x, y)));
}

void frm_mdi_main::closeEvent(QCloseEvent* event) {
  // During a run the window stays until the file in progress is done.
  if (ExitProgram() && !services_.exitAfterRun) {
    event->accept();
  } else {
    // The window stays open both on Cancel and while the end waits for the run's file in progress.
    event->ignore();
  }
}

}  // namespace qm::pages
