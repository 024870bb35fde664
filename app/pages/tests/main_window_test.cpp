// The main window on fake pages: its status text, its routing of links and
// menu items, its toolbar menus, and its ends (Exit, closing the window).
#include "app/pages/main_window/frm_mdi_main.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMdiSubWindow>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/controls/visual/frm_splash.h"
#include "app/controls/visual/link_label.h"
#include "app/controls/visual/uc_toolbar.h"
#include "app/pages/framework/artwork.h"
#include "app/pages/tests/page_test_services.h"
#include "app/services/ini_registry/ini_profile.h"
#include "app/services/options/option_file.h"
#include "app/services/options/settings_protection.h"
#include "app/services/program/program_version.h"
#include "platform/files/file_replace.h"

namespace qm::pages {
namespace {

// The digest is computed once on first use and then shared by every window in this file.
constexpr char kPassword[] = "Geheim!1";
const std::string& digest() {
  static const std::string value = services::passwordDigest(kPassword);
  return value;
}

// A page that shows its views and records its saves.
class FakePage : public EditingPage {
 public:
  // Each frame becomes a named child widget of the page, which shown() finds by name; the page
  // itself is named after its form.
  FakePage(PageServices& services, const std::string& name, const std::vector<QString>& frames,
           std::vector<std::string>& saves)
      : EditingPage(services, QString::fromStdString(name)), saves_(saves) {
    for (const QString& frameName : frames) {
      auto* frame = new QWidget(this);
      frame->setObjectName(frameName);
      addFrame(*frame);
    }
  }
  // Saving only records the page's form name in the shared list, so the tests see which pages
  // saved and in what order. The other overrides do nothing.
  void sub_optionSave() override { saves_.push_back(objectName().toStdString()); }
  void sub_optioncancel() override {}
  void fkt_saveoption() override {}
  void fkt_loadoptionfileInForm() override {}
  void sub_checkallpath() override {}

 private:
  // Refers to MainWindow::saves; this stays valid because window is declared after saves and is
  // destroyed first.
  std::vector<std::string>& saves_;
};

struct MainWindow {
  // `password`: the settings are protected by kPassword when loaded.
  explicit MainWindow(bool password = false, const std::function<void(PageTestServices&)>& before = {}) {
    // The splash is off by default; `before` may switch it back on, as the splash test does.
    test.services.NOSPLASH = true;
    // The shipped German texts, the default language.
    std::filesystem::copy_file(std::string(QM_PROGRAM_DIR) + "/deutsch.lng", test.context.folder() + "/deutsch.lng");
    if (password) {
      // Protection is written before the option file is loaded, so the loaded settings start
      // protected.
      EXPECT_TRUE(services::sub_saveprotection(*test.context, digest(), true));
    }
    // `before` runs after the protection is saved but before loading and Form_Load, so the flags
    // and files it sets are the ones the window starts with.
    if (before) before(test);
    services::fkt_loadoptionfile(*test.context);  // as the program's start does
    window = std::make_unique<frm_mdi_main>(test.services, forms());
    window->Form_Load();
    window->show();
  }

  // Maps each form name to a factory that builds a FakePage with the listed frames. The factory
  // captures `this` for the services and the saves list, so it must not run after the fixture is
  // gone.
  FormTable forms() {
    const std::map<std::string, std::vector<QString>> views{
        {"frm_mdic_home", {"fra_home"}},
        {"frm_mdic_info", {"fra_help"}},
        {"frm_mdic_prgsettings", {"fra_settings"}},
        {"frm_mdic_settings", {"fra_properties", "fra_optionfile", "fra_option", "fra_more"}},
        {"frm_mdic_run", {"fra_manu", "fra_auto"}}};
    FormTable table;
    for (const auto& [name, frames] : views) {
      table[name] = [this, name, frames] { return std::make_unique<FakePage>(test.services, name, frames, saves); };
    }
    return table;
  }

  // "<form> <frame>" of the page in front and its visible frame.
  std::string shown() const {
    const QMdiSubWindow* current = window->area->currentSubWindow();
    if (!current) return "";
    const QWidget* page = current->widget();
    // The first direct child that is not hidden counts as the visible frame.
    for (const QWidget* frame : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (!frame->isHidden()) return page->objectName().toStdString() + " " + frame->objectName().toStdString();
    }
    return page->objectName().toStdString();
  }

  PageTestServices test;
  std::vector<std::string> saves;
  std::unique_ptr<frm_mdi_main> window;
};

// Each bit of `combination` switches one marker: bit 1 is FDA, 2 is debug, 4 is configuration and
// 8 is password. For combination 5 (1 and 4) the expected text is the version text, then the
// separator and "FDA", then the separator and "--> Config mode <--", always in that fixed order.
TEST(MainWindow, StatusTextCarriesAMarkerForEverySwitchAndThePassword) {
  const std::string separator = "       |       ";
  for (int combination = 0; combination < 16; ++combination) {
    const bool fda = combination & 1, debug = combination & 2, configuration = combination & 4,
               password = combination & 8;
    SCOPED_TRACE(combination);
    MainWindow main(password, [&](PageTestServices& test) {
      test.context->startup.FDA = fda;
      test.context->startup.DEBUG = debug;
      test.services.CONFIGURATION = configuration;
    });
    std::string expected = services::pageVersionText();
    if (fda) expected += separator + "FDA";
    if (debug) expected += separator + "--> Debug mode <--";
    if (configuration) expected += separator + "--> Config mode <--";
    if (password) expected += separator + "PROTECTION";
    EXPECT_EQ(expected, main.window->lbl_statusbarMain->text().toStdString());

    // A non-empty message replaces the whole status text, and an empty one brings back the
    // version-and-markers text.
    main.window->SetStatusbar("Die Datei wird konvertiert.");
    EXPECT_EQ("Die Datei wird konvertiert.", main.window->lbl_statusbarMain->text());
    main.window->SetStatusbar("");
    EXPECT_EQ(expected, main.window->lbl_statusbarMain->text().toStdString());
  }
}

TEST(MainWindow, SplashWindowShowsDuringTheLoadUnlessNoSplash) {
  for (const bool noSplash : {false, true}) {
    SCOPED_TRACE(noSplash ? "NOSPLASH" : "with splash");
    bool splashSeen = false;
    // The 50 ms timer can only fire while the load processes events; it records whether a splash
    // window is visible at that moment.
    QTimer look;  // runs whenever the load lets events run
    QObject::connect(&look, &QTimer::timeout, [&] {
      for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (dynamic_cast<const controls::frm_Splash*>(widget) && widget->isVisible()) splashSeen = true;
      }
    });
    look.start(50);
    MainWindow main(false, [&](PageTestServices& test) { test.services.NOSPLASH = noSplash; });
    look.stop();
    EXPECT_EQ(!noSplash, splashSeen);
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
      // No splash window may remain among the top-level windows after the load.
      EXPECT_EQ(nullptr, dynamic_cast<const controls::frm_Splash*>(widget)) << "unloaded at the end of the load";
    }
    EXPECT_EQ("frm_mdic_home fra_home", main.shown());
  }
}

TEST(MainWindow, LoadOpensTheStartPageAndSetsTheRuntimeFlags) {
  // settingsdirty is set beforehand to show that the load clears it.
  MainWindow main(false, [](PageTestServices& test) { test.context->runtime.settingsdirty = true; });
  EXPECT_EQ("frm_mdic_home fra_home", main.shown());
  EXPECT_TRUE(main.test.context->runtime.mainwindowshown);
  EXPECT_FALSE(main.test.context->runtime.settingsdirty);
  EXPECT_FALSE(main.test.context->runtime.serviceinstalled);
  // After the load, the services point at this window as the main window.
  EXPECT_EQ(main.window.get(), main.test.services.mainWindow.data());
}

TEST(MainWindow, HeaderShowsTheLogoReadByItsContentAndToolbarPicturesHaveTheirMask) {
  MainWindow without;
  // Without a logo file the header picture stays empty rather than failing.
  EXPECT_TRUE(without.window->pic_brumholt->pixmap().isNull()) << "a missing logo leaves the header empty";

  MainWindow with(false, [](PageTestServices& test) {
    // The logo's name ends in ".y", not a picture suffix, so the test requires a picture to load
    // from the file's content.
    std::filesystem::copy_file(std::string(QM_PROGRAM_DIR) + "/logo.y", test.context.folder() + "/logo.y");
  });
  EXPECT_FALSE(with.window->pic_brumholt->pixmap().isNull());

  // The toolbar strip is kToolbarImageCount pictures laid side by side, each kToolbarImageSize
  // square.
  ASSERT_EQ(QSize(kToolbarImageSize * kToolbarImageCount, kToolbarImageSize), toolbarStrip().size());
  for (int image = 0; image < kToolbarImageCount; ++image) {
    SCOPED_TRACE(image);
    const QImage picture = toolbarPicture(image).toImage();
    ASSERT_EQ(QSize(kToolbarImageSize, kToolbarImageSize), picture.size());
    EXPECT_EQ(0, qAlpha(picture.pixel(0, 0))) << "the magenta corner is transparent";
    int opaque = 0;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) opaque += qAlpha(picture.pixel(x, y)) == 255;
    }
    // More than a fifth of the pixels must be fully opaque; with integer division, the limit for
    // size S is S*S/5.
    EXPECT_GT(opaque, kToolbarImageSize * kToolbarImageSize / 5) << "a picture, not an empty square";
  }
}

TEST(MainWindow, EveryLinkAndMenuItemRoutesToItsPage) {
  MainWindow main;
  const std::pair<const char*, const char*> linkCases[] = {
      {"cmd_explorerbar_manu", "frm_mdic_run fra_manu"},
      {"cmd_explorerbar_auto", "frm_mdic_run fra_auto"},
      {"cmd_explorerbar_properties", "frm_mdic_settings fra_properties"},
      {"cmd_explorerbar_optionfile", "frm_mdic_settings fra_optionfile"},
      {"cmd_explorerbar_option", "frm_mdic_settings fra_option"},
      {"cmd_explorerbar_more", "frm_mdic_settings fra_more"},
      {"cmd_explorerbar_prgsettings", "frm_mdic_prgsettings fra_settings"},
      {"cmd_explorerbar_info", "frm_mdic_info fra_help"},
      {"cmd_explorerbar_home", "frm_mdic_home fra_home"},
  };
  for (const auto& [link, expected] : linkCases) {
    SCOPED_TRACE(link);
    // The Click signal is emitted directly, as a mouse click on the link would.
    emit main.window->links.at(link)->Click();
    EXPECT_EQ(expected, main.shown());
  }
  // Menu items are picked by index. Item 2 of mnu_file is Exit and item 0 of mnu_help opens the
  // manual; both are checked separately below.
  const struct {
    QMenu* menu;
    int item;
    const char* expected;
  } itemCases[] = {
      {main.window->mnu_export, 0, "frm_mdic_run fra_manu"},
      {main.window->mnu_export, 1, "frm_mdic_run fra_auto"},
      {main.window->mnu_option, 0, "frm_mdic_settings fra_properties"},
      {main.window->mnu_option, 2, "frm_mdic_settings fra_optionfile"},
      {main.window->mnu_option, 3, "frm_mdic_settings fra_option"},
      {main.window->mnu_option, 4, "frm_mdic_settings fra_more"},
      {main.window->mnu_prgoption, 0, "frm_mdic_prgsettings fra_settings"},
      {main.window->mnu_help, 1, "frm_mdic_info fra_help"},
      {main.window->mnu_file, 0, "frm_mdic_home fra_home"},
  };
  for (const auto& c : itemCases) {
    SCOPED_TRACE(c.menu->objectName().toStdString() + " " + std::to_string(c.item));
    c.menu->actions()[c.item]->trigger();
    EXPECT_EQ(c.expected, main.shown());
  }
  // Going back to a page already opened reuses its subwindow: nine links and nine menu items still
  // leave only the five forms.
  EXPECT_EQ(5u, main.window->area->subWindowList().size()) << "each page once";
  EXPECT_TRUE(main.test.exitStatuses.empty());

  // Help item 0 opens the PDF next to the program. The recording opener from the test services
  // only logs the request, so exactly one request naming that path is expected.
  std::ofstream(main.test.context.folder() + "/Quillmark.pdf") << "%PDF-1.4";
  main.window->mnu_help->actions()[0]->trigger();
  // The static_cast relies on PageTestServices installing the recording opener.
  auto& opener = static_cast<platform::RecordingDocumentOpener&>(*main.test.context->platformServices.documentOpener);
  ASSERT_EQ(1u, opener.requests.size());
  EXPECT_EQ(main.test.context.folder() + "/Quillmark.pdf", opener.requests[0].target);
}

TEST(MainWindow, ToolbarButtonsPopTheirMenusUnderThem) {
  MainWindow main;
  controls::ucToolbar& toolbar = *main.window->ucToolbar1;
  QMenu* const menus[] = {main.window->mnu_file, main.window->mnu_export, main.window->mnu_option,
                          main.window->mnu_prgoption, main.window->mnu_help};
  // Buttons 2 to 6 match `menus` and `images` by index button-2; for example button 4 pops
  // mnu_option and shows picture 4.
  const int images[] = {5, 2, 4, 3, 6};
  ASSERT_EQ(6, toolbar.ButtonCount());
  for (int button = 2; button <= 6; ++button) {
    SCOPED_TRACE(button);
    QMenu* menu = menus[button - 2];
    EXPECT_EQ(menu->title(), toolbar.ButtonCaption(button));
    EXPECT_EQ(images[button - 2], toolbar.ButtonImage(button));
    // The coordinates are relative to the main window, so the menu must pop at
    // window->mapToGlobal(40, 60).
    emit toolbar.ButtonDropDown(button, 40, 60);
    EXPECT_EQ(menu, QApplication::activePopupWidget());
    EXPECT_EQ(main.window->mapToGlobal(QPoint(40, 60)), menu->pos());
    // Closed before the next round so that the next activePopupWidget check sees only the new
    // menu.
    menu->close();
  }
  // Button 1 exists but has no menu, and button 7 is beyond the six buttons; neither opens a
  // popup.
  for (const int other : {1, 7}) {
    emit toolbar.ButtonDropDown(other, 40, 60);
    EXPECT_EQ(nullptr, QApplication::activePopupWidget()) << other;
  }
}

// The option file's [file] language key names the English file before loading. Entries (0) and
// (11) of lbl_isExplorerBar1 rename the home and program links; the auto link has no entry here
// and keeps its German text.
TEST(MainWindow, LanguageFileGivesTheLinkTextsAndButtonCaptions) {
  MainWindow main(false, [](PageTestServices& test) {
    const std::string file = test.context.folder() + "/english.lng";
    ASSERT_TRUE(platform::writeFileAtomically(file,
                                              "[frm_mdi_main]\nQuillmark=Quillmark converter\n"
                                              "lbl_isExplorerBar1(0).Caption=Start page\n"
                                              "lbl_isExplorerBar1(11).Caption=Program\n"
                                              "mnu_help.Caption=&Help\n"));
    services::fkt_writeini(test.context->startup.optionfilepath, "file", "language", file);
  });
  EXPECT_EQ("Start page", main.window->links.at("cmd_explorerbar_home")->DisplayedText());
  EXPECT_EQ("Program", main.window->links.at("cmd_explorerbar_prgsettings")->DisplayedText());
  EXPECT_EQ("Automatisches konvertieren", main.window->links.at("cmd_explorerbar_auto")->DisplayedText());
  EXPECT_EQ("&Help", main.window->ucToolbar1->ButtonCaption(6));
  EXPECT_EQ("Quillmark converter", main.window->windowTitle());
}

// Exit asks one question at most for all dirty pages, and saves the run page before the settings
// page. When protected it first shows one password prompt; if the prompt is closed it asks
// nothing, saves nothing and does not exit. Cancel keeps the program running; No exits without
// saving.
TEST(MainWindow, ExitOffersToSaveTheDirtyPagesInOrderBehindThePassword) {
  enum class Password { None, Right, Wrong };
  const struct {
    const char* label;
    Password password;
    bool settingsdirty;
    bool runpagedirty;
    std::deque<int> answers;
    std::vector<std::string> expectedSaves;
    bool expectedExit;
  } cases[] = {
      {"clean", Password::None, false, false, {}, {}, true},
      {"both dirty, Yes", Password::None, true, true, {vbYes}, {"frm_mdic_run", "frm_mdic_settings"}, true},
      {"settings dirty, Yes", Password::None, true, false, {vbYes}, {"frm_mdic_settings"}, true},
      {"run page dirty, Yes", Password::None, false, true, {vbYes}, {"frm_mdic_run"}, true},
      {"both dirty, No", Password::None, true, true, {vbNo}, {}, true},
      {"both dirty, Cancel", Password::None, true, true, {vbCancel}, {}, false},
      {"protected, right password, clean", Password::Right, false, false, {}, {}, true},
      {"protected, right password, dirty, Yes", Password::Right, true, true, {vbYes},
       {"frm_mdic_run", "frm_mdic_settings"}, true},
      {"protected, right password, dirty, Cancel", Password::Right, true, false, {vbCancel}, {}, false},
      {"protected, prompt closed", Password::Wrong, true, true, {}, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    MainWindow main(c.password != Password::None);
    // Both pages are loaded before the flags are set, so any saves come from these FakePages.
    main.window->ShowForm("frm_mdic_settings fra_more");
    main.window->ShowForm("frm_mdic_run fra_auto");
    main.test.context->runtime.settingsdirty = c.settingsdirty;
    main.test.context->runtime.runpagedirty = c.runpagedirty;
    if (c.password == Password::Right) main.test.passwordPrompt.entries = {{"geheim", kPassword}};
    main.test.prompter.answers = c.answers;

    // Item 2 of the file menu is Exit.
    main.window->mnu_file->actions()[2]->trigger();

    EXPECT_EQ(c.password == Password::None ? 0u : 1u, main.test.passwordPrompt.captions.size());
    // The prompter is asked once for each scripted answer, so a clean case asks nothing.
    EXPECT_EQ(c.answers.size(), main.test.prompter.calls.size());
    if (!main.test.prompter.calls.empty()) {
      EXPECT_EQ("Sollen die Änderungen gespeichert werden?", main.test.prompter.calls[0].prompt);
      EXPECT_EQ(vbYesNoCancel | vbQuestion, main.test.prompter.calls[0].style);
    }
    EXPECT_EQ(c.expectedSaves, main.saves);
    // An exit records status 0 exactly once; a cancelled or refused exit records nothing.
    EXPECT_EQ(c.expectedExit ? std::vector<int>{0} : std::vector<int>{}, main.test.exitStatuses);
  }
}

TEST(MainWindow, ClosingAsksTheOneQuestionAndCancelKeepsTheWindowAndItsEdits) {
  MainWindow main;
  main.window->ShowForm("frm_mdic_settings fra_more");
  main.test.context->runtime.settingsdirty = true;
  // close() is called twice and uses one answer each time: Cancel and then Yes.
  main.test.prompter.answers = {vbCancel, vbYes};

  // The first close() uses Cancel: it returns false and keeps the window, its page and its edits.
  EXPECT_FALSE(main.window->close());
  EXPECT_TRUE(main.window->isVisible());
  EXPECT_EQ(1u, main.window->pages().loadedPages("frm_mdic_settings").size()) << "the page and its edits stay";
  EXPECT_TRUE(main.saves.empty());
  EXPECT_TRUE(main.test.exitStatuses.empty());

  // The second close() uses Yes: it saves the settings page and exits with 0.
  EXPECT_TRUE(main.window->close());
  EXPECT_EQ(std::vector<std::string>{"frm_mdic_settings"}, main.saves);
  EXPECT_EQ(std::vector<int>{0}, main.test.exitStatuses);
  // FakePage asks nothing itself, so the two calls are the window's own questions.
  EXPECT_EQ(2u, main.test.prompter.calls.size()) << "one question each time, none from the pages";
}

TEST(MainWindow, AProtectedWindowRefusesToCloseWithoutAQuestion) {
  MainWindow main(true);
  main.test.context->runtime.settingsdirty = true;
  // A protected window with unsaved changes refuses to close and asks no save question.
  EXPECT_FALSE(main.window->close());
  EXPECT_TRUE(main.window->isVisible());
  EXPECT_TRUE(main.test.prompter.calls.empty());
  EXPECT_TRUE(main.test.exitStatuses.empty());
}

}  // namespace
}  // namespace qm::pages
