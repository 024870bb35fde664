// The main window with its real pages: every view opened, both editing pages
// changed, Exit with Yes saves them, and a new window shows what was saved.
#include <gtest/gtest.h>

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <algorithm>
#include <filesystem>

#include "app/controls/visual/link_label.h"
#include "app/pages/main_window/frm_mdi_main.h"
#include "app/pages/main_window/page_table.h"
#include "app/pages/run_page/frm_mdic_run.h"
#include "app/pages/settings_page/frm_mdic_settings.h"
#include "app/pages/tests/page_test_services.h"
#include "app/services/options/option_file.h"
#include "platform/files/file_replace.h"

namespace qm::pages {
namespace {

// The texts the status bar paints, in their order.
class StatusTexts : public QObject {
 public:
  // Installs itself as the label's event filter, so it must be destroyed before the label; it is
  // declared after the window inside the same block.
  explicit StatusTexts(QLabel& bar) : bar_(bar) { bar.installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    // A text is recorded on a paint only when it differs from the last one recorded, so repeated
    // paints count once, but a text that comes back after another text is recorded again.
    if (event->type() == QEvent::Paint && (texts.empty() || texts.back() != bar_.text().toStdString())) {
      texts.push_back(bar_.text().toStdString());
    }
    // Returning false lets the label paint as usual.
    return false;
  }
  std::vector<std::string> texts;

 private:
  QLabel& bar_;
};

struct Program {
  Program() {
    test.services.NOSPLASH = true;
    std::filesystem::copy_file(std::string(QM_PROGRAM_DIR) + "/deutsch.lng", test.context.folder() + "/deutsch.lng");
    // The option file's [file] section points sourcepath, targetpath and targetpathsourcefile at
    // new folders with those names inside the test folder.
    std::string file = "[file]\n";
    for (const char* folder : {"sourcepath", "targetpath", "targetpathsourcefile"}) {
      const std::string path = test.context.folder() + "/" + folder;
      std::filesystem::create_directories(path);
      file += std::string(folder) + "=" + path + "\n";
    }
    EXPECT_TRUE(platform::writeFileAtomically(test.context->startup.optionfilepath, file));
  }

  // A window as the program's start opens it.
  std::unique_ptr<frm_mdi_main> open() {
    // The option file is reloaded on each open, so a second window reads what the first one saved.
    services::fkt_loadoptionfile(*test.context);
    auto window = std::make_unique<frm_mdi_main>(test.services, mainWindowForms(test.services));
    window->Form_Load();
    window->show();
    return window;
  }

  PageTestServices test;
};

template <class P>
P& page(frm_mdi_main& window, const char* form) {
  // Exactly one loaded page of the form is expected; the dynamic_cast result is dereferenced
  // without a check, so P must be the page's real type.
  const std::vector<Page*> pages = window.pages().loadedPages(form);
  EXPECT_EQ(1u, pages.size()) << form;
  return *dynamic_cast<P*>(pages.at(0));
}

TEST(MainWindowWalkthrough, EveryViewThenExitSavesTheRunPageFirstAndANewWindowShowsTheValues) {
  Program program;
  {
    std::unique_ptr<frm_mdi_main> window = program.open();
    // Every link must bring up a current subwindow whose page is visible.
    for (const auto& [name, link] : window->links) {
      SCOPED_TRACE(name);
      emit link->Click();
      const QMdiSubWindow* shown = window->area->currentSubWindow();
      ASSERT_TRUE(shown);
      EXPECT_TRUE(shown->widget()->isVisible());
    }
    EXPECT_EQ(5u, window->area->subWindowList().size());
    EXPECT_TRUE(program.test.prompter.calls.empty());

    window->ShowForm("frm_mdic_settings fra_more");
    // Editing fields on both pages must mark both runtime flags dirty, as checked just below.
    page<frm_mdic_settings>(*window, "frm_mdic_settings").txt_userdef1->setText("Halle 7");
    window->ShowForm("frm_mdic_run fra_auto");
    frm_mdic_run& run = page<frm_mdic_run>(*window, "frm_mdic_run");
    run.txt_optionautoshedulerhour->setText("4");
    EXPECT_TRUE(program.test.context->runtime.settingsdirty);
    EXPECT_TRUE(program.test.context->runtime.runpagedirty);

    // Recording starts only here, so only the texts painted during Exit are collected.
    StatusTexts status(*window->lbl_statusbarMain);
    program.test.prompter.answers = {vbYes};
    window->mnu_file->actions()[2]->trigger();
    EXPECT_EQ(std::vector<int>{0}, program.test.exitStatuses);
    EXPECT_EQ(1u, program.test.prompter.calls.size());
    // The run page's save comes first and saves the settings page's edits
    // before its own; nothing is saved twice.
    ASSERT_FALSE(status.texts.empty());
    EXPECT_EQ("save option data...", status.texts.front());
    // "save data..." appears twice as separate texts, once from each page's save.
    EXPECT_EQ(2, std::count(status.texts.begin(), status.texts.end(), "save data..."));
    EXPECT_FALSE(program.test.context->runtime.settingsdirty);
    EXPECT_FALSE(program.test.context->runtime.runpagedirty);
  }

  // The first window was destroyed at the end of the block; this one uses the same context and
  // reads the saved option file again.
  std::unique_ptr<frm_mdi_main> window = program.open();
  window->ShowForm("frm_mdic_settings fra_more");
  window->ShowForm("frm_mdic_run fra_auto");
  EXPECT_EQ("Halle 7", page<frm_mdic_settings>(*window, "frm_mdic_settings").txt_userdef1->text());
  EXPECT_EQ("4", page<frm_mdic_run>(*window, "frm_mdic_run").txt_optionautoshedulerhour->text());
  // The error log is printed as the failure message so that any logged error is visible.
  EXPECT_TRUE(program.test.context.errorLog().empty()) << program.test.context.errorLog();
}

}  // namespace
}  // namespace qm::pages
