// The run page's manual frame: files taken from the open dialog and from
// drops, the run through the conversion entry (its order, its questions, its
// ends), the status list's menus, and one real QN file converted from the
// page through the engine and the reader library.
// The QN builder comes first: Qt's "slots" macro would rename its member.
#include "testsupport/damage.h"
#include "testsupport/qn_file_builder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "app/bindings/reader_functions.h"
#include "app/controls/dialogs/common_dialog.h"
#include "app/controls/visual/b8_grad_line.h"
#include "app/controls/visual/uc_toolbar.h"
#include "app/controls/visual/upb.h"
#include "app/engine/convert_main.h"
#include "app/engine/converter_table.h"
#include "app/engine/frame/engine_context.h"
#include "app/pages/file_preview/file_info_preview.h"
#include "app/pages/main_window/frm_mdi_main.h"
#include "app/pages/run_page/frm_mdic_run.h"
#include "app/pages/run_page/run_manual_frame.h"
#include "app/pages/tests/page_test_services.h"
#include "app/services/languages/language_file.h"
#include "app/services/options/option_file.h"
#include "app/services/reports/status_list.h"
#include "platform/files/file_replace.h"

namespace qm::pages {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> itemsOf(const QListWidget& list) {
  std::vector<std::string> items;
  for (int i = 0; i < list.count(); ++i) items.push_back(list.item(i)->text().toStdString());
  return items;
}

int linesOf(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

struct Conversion {
  std::string source;
  std::string subPath;
  std::string targetName;
  bool interactive;
};

// The run page with a recording conversion entry; `withMainWindow` puts it
// into a main window beside a settings page that records its saves.
class RunPageManual : public ::testing::Test {
 protected:
  void SetUp() override {
    in = test.context.folder() + "/quelle";
    fs::create_directories(in);
    services::fkt_loadoptionfile(*test.context);
    test.context->options.sourcepath = in;
    test.services.convertMain = [this](const std::string& source, const std::string& subPath,
                                       const std::string& targetName, bool interactive) {
      conversions.push_back({source, subPath, targetName, interactive});
      if (during) during(static_cast<int>(conversions.size()));
      return engine::ConvertOutcome::Converted;
    };
  }

  void openPage() {
    page = std::make_unique<frm_mdic_run>(test.services);
    page->load();
    frame = page->fra_manu;
  }

  // A settings page that records what it is asked to do.
  class SettingsPage : public EditingPage {
   public:
    SettingsPage(PageServices& services, std::vector<std::string>& calls)
        : EditingPage(services, "frm_mdic_settings"), calls_(calls) {
      auto* frame = new QWidget(this);
      frame->setObjectName("fra_properties");
      addFrame(*frame);
      toolbar = new controls::ucToolbar(this);
    }
    void sub_optionSave() override { calls_.push_back("save"); }
    void sub_optioncancel() override { calls_.push_back("cancel"); }
    void fkt_saveoption() override {}
    void fkt_loadoptionfileInForm() override {}
    void sub_checkallpath() override {}
    controls::ucToolbar* toolbar;

   private:
    std::vector<std::string>& calls_;
  };

  // `withSettings`: the settings page is opened first.
  void openInMainWindow(bool withSettings = true) {
    test.services.NOSPLASH = true;
    // The shipped German texts, the default language.
    fs::copy_file(std::string(QM_PROGRAM_DIR) + "/deutsch.lng", test.context.folder() + "/deutsch.lng",
                  fs::copy_options::overwrite_existing);
    FormTable forms{
        {"frm_mdic_run", [this] { return std::make_unique<frm_mdic_run>(test.services); }},
        {"frm_mdic_settings", [this] { return std::make_unique<SettingsPage>(test.services, settingsCalls); }}};
    window = std::make_unique<frm_mdi_main>(test.services, std::move(forms));
    window->Form_Load();
    window->show();
    if (withSettings) openSettings();
    window->ShowForm("frm_mdic_run fra_manu");
    frame = static_cast<frm_mdic_run*>(window->pages().loadedPages("frm_mdic_run")[0])->fra_manu;
  }

  void openSettings() {
    window->ShowForm("frm_mdic_settings fra_properties");
    settings = static_cast<SettingsPage*>(window->pages().loadedPages("frm_mdic_settings")[0]);
  }

  std::string file(const std::string& name) {
    const std::string path = in + "/" + name;
    std::ofstream(path) << "x";
    return path;
  }
  void list(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) frame->lst_manuopen->addItem(QString::fromStdString(path));
    frame->txt_manuopen->setText(QString::fromStdString(paths.front()));
  }
  std::vector<std::string> statusLines() const { return itemsOf(*frame->lst_status); }
  std::vector<std::string> converted() const {
    std::vector<std::string> sources;
    for (const Conversion& c : conversions) sources.push_back(c.source);
    return sources;
  }

  PageTestServices test;
  std::string in;
  std::vector<Conversion> conversions;
  std::function<void(int file)> during;  // runs inside the conversion of each file (counted from 1)
  std::unique_ptr<frm_mdic_run> page;
  std::unique_ptr<frm_mdi_main> window;
  SettingsPage* settings = nullptr;
  std::vector<std::string> settingsCalls;
  RunManualFrame* frame = nullptr;
};

// Each case starts from a cleared list and a disabled start button, then drops its paths. The
// results show what the drop does. The extension is matched without regard to case (".QNS" is
// taken), but the duplicate check compares exact letters ("A.VDS" is added beside "a.vds").
// "/m/.vds" counts as having no extension. The dropped files never exist on disk.
TEST_F(RunPageManual, DropAddsLocalDataFilesNotListedYetAndGoesOnPastTheOthers) {
  const struct {
    const char* name;
    std::vector<std::string> listed;
    std::vector<std::string> dropped;  // "http:" entries are sent as remote addresses
    std::vector<std::string> expected;
  } cases[] = {
      {"a text file in the middle", {}, {"/m/a.vds", "/m/notes.txt", "/m/c.QNS"}, {"/m/a.vds", "/m/c.QNS"}},
      {"listed with the same letters", {"/m/a.vds"}, {"/m/a.vds", "/m/b.vbd"}, {"/m/a.vds", "/m/b.vbd"}},
      {"listed in other letters", {"/m/a.vds"}, {"/m/A.VDS"}, {"/m/a.vds", "/m/A.VDS"}},
      {"twice in one drop", {}, {"/m/a.lds", "/m/a.lds"}, {"/m/a.lds"}},
      {"no extension", {}, {"/m/README", "/m/.vds", "/m/e.lev"}, {"/m/e.lev"}},
      {"not a local file", {}, {"http://host/a.vds", "/m/f.vse"}, {"/m/f.vse"}},
      {"nothing usable", {}, {"/m/x.csv"}, {}},
  };
  openPage();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    frame->lst_manuopen->clear();
    frame->cmd_manuconvertstart->setEnabled(false);
    for (const std::string& path : c.listed) frame->lst_manuopen->addItem(QString::fromStdString(path));
    QList<QUrl> urls;
    for (const std::string& path : c.dropped) {
      // `rfind(..., 0) == 0` is a prefix test: only entries starting with "http:" become remote
      // URLs, and every other entry becomes a local-file URL.
      urls.push_back(path.rfind("http:", 0) == 0 ? QUrl(QString::fromStdString(path))
                                                 : QUrl::fromLocalFile(QString::fromStdString(path)));
    }
    frame->lst_manuopen_DragDrop(urls);
    EXPECT_EQ(c.expected, itemsOf(*frame->lst_manuopen));
    // The button ends up enabled exactly when the drop added at least one entry. For example, in
    // "listed with the same letters" one entry is listed and two are expected, so it is enabled;
    // in "twice in one drop" nothing is listed and one is expected, so it is enabled too.
    EXPECT_EQ(c.expected.size() > c.listed.size(), frame->cmd_manuconvertstart->isEnabled());
    EXPECT_TRUE(frame->txt_manuopen->text().isEmpty());
  }
  // The whole table runs on one page, so these checks cover every case together: no refused entry
  // writes to the error log or opens an alert.
  EXPECT_EQ("", test.context.errorLog()) << "a skipped file is not reported";
  EXPECT_TRUE(test.context.alerts().shown.empty());
}

// The events go to the list's viewport, as a real drag does. Only the ".vds" of the two same-named
// files is kept, and the space in the name survives the local-file URL round trip.
TEST_F(RunPageManual, RealDropEventReachesTheList) {
  openPage();
  page->resize(900, 700);
  page->show();
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile("/m/Ofen 1.vds"), QUrl::fromLocalFile("/m/Ofen 1.txt")});
  QWidget* target = frame->lst_manuopen->viewport();
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(std::vector<std::string>{"/m/Ofen 1.vds"}, itemsOf(*frame->lst_manuopen));
  EXPECT_TRUE(frame->cmd_manuconvertstart->isEnabled());
}

// `during` runs while each file converts. It records the text box and checks that the status list
// already holds just "Start". So the list is cleared and "Start" written before the first file,
// and the recording entry adds nothing.
TEST_F(RunPageManual, ConvertRunsEveryListedFileInOrderAndEndsCleared) {
  openPage();
  const std::vector<std::string> files = {file("b.vds"), file("a.qnd"), file("c.VBE")};
  list(files);
  EXPECT_TRUE(frame->cmd_manuconvertstart->isEnabled());
  std::vector<std::string> shown;
  during = [&](int) {
    shown.push_back(frame->txt_manuopen->text().toStdString());
    EXPECT_EQ(std::vector<std::string>{"Start"}, statusLines());
  };
  // Cleared before the click so that the later check proves the run sets it again.
  test.context->runtime.runpageactive = false;
  frame->cmd_manuconvertstart->click();

  // ASSERT rather than EXPECT: the loop below reads each recorded call, and with a different count
  // the later comparisons would be meaningless.
  ASSERT_EQ(files, converted());
  EXPECT_EQ(files, shown) << "the text box shows the file being converted";
  for (const Conversion& c : conversions) {
    EXPECT_EQ("", c.subPath);
    EXPECT_EQ("", c.targetName);
    EXPECT_TRUE(c.interactive);
  }
  EXPECT_TRUE(frame->txt_manuopen->text().isEmpty());
  EXPECT_EQ(0, frame->lst_manuopen->count());
  EXPECT_FALSE(frame->cmd_manuconvertstart->isEnabled());
  EXPECT_TRUE(frame->cmd_manuopen->isEnabled());
  // After a normal end every busy sign is undone: the progress bar is hidden and disabled and no
  // override cursor is left.
  EXPECT_TRUE(frame->UPB1->isHidden());
  EXPECT_FALSE(frame->UPB1->Enabled());
  EXPECT_EQ(nullptr, QApplication::overrideCursor());
  EXPECT_TRUE(test.context->runtime.runpageactive);
  EXPECT_EQ(page.get(), test.context->runtime.runform);
  EXPECT_EQ(std::vector<std::string>{"Start"}, statusLines());
}

// A line left from earlier is removed even when nothing is listed, so the status list always
// restarts with "Start" alone.
TEST_F(RunPageManual, EmptyListOnlyWritesStart) {
  openPage();
  frame->lst_status->addItem("from before");
  frame->cmd_manuconvertstart_Click();
  EXPECT_TRUE(conversions.empty());
  EXPECT_EQ(std::vector<std::string>{"Start"}, statusLines());
  EXPECT_FALSE(frame->cmd_manuconvertstart->isEnabled());
}

// Each case opens a fresh main window and scripts one answer to the save question. On Cancel
// nothing else happens: no "Start" line, the file stays listed, the settings stay dirty, and the
// status bar keeps the question text.
TEST_F(RunPageManual, UnsavedSettingsAreSavedDroppedOrKeptAsAnswered) {
  const struct {
    int answer;
    std::vector<std::string> settingsCalls;
    bool converts;
  } cases[] = {{vbYes, {"save"}, true}, {vbNo, {"cancel"}, true}, {vbCancel, {}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    conversions.clear();
    settingsCalls.clear();
    openInMainWindow();
    // Read before the run starts, so it holds the status text the bar should return to after a Yes
    // or No.
    const std::string question = window->lbl_statusbarMain->text().toStdString();
    list({file("a.vds")});
    test.context->runtime.settingsdirty = true;
    test.prompter.answers = {c.answer};
    frame->cmd_manuconvertstart_Click();

    // The question must be asked exactly once, even though both pages are open.
    ASSERT_EQ(1u, test.prompter.calls.size());
    EXPECT_EQ(vbYesNoCancel | vbQuestion, test.prompter.calls[0].style);
    const std::string saveChanges = services::fkt_translatemsg(*test.context, "SaveChanges");
    EXPECT_FALSE(saveChanges.empty());
    EXPECT_EQ(saveChanges, test.prompter.calls[0].prompt);
    EXPECT_EQ(c.settingsCalls, settingsCalls);
    EXPECT_EQ(c.converts ? 1u : 0u, conversions.size());
    EXPECT_EQ(!c.converts, test.context->runtime.settingsdirty);
    if (c.converts) {
      EXPECT_EQ(question, window->lbl_statusbarMain->text().toStdString()) << "the usual status text again";
    } else {
      EXPECT_EQ(saveChanges, window->lbl_statusbarMain->text().toStdString()) << "the question stays";
      EXPECT_TRUE(statusLines().empty());
      EXPECT_EQ(1, frame->lst_manuopen->count());
    }
    test.prompter.calls.clear();
    // Destroying the window also destroys the settings page, so `settings` from this case is not
    // used in the next one.
    window.reset();
  }
}

// The second file's conversion throws. Because the recording entry stores a call before running
// `during`, two sources are recorded and the third is never tried.
TEST_F(RunPageManual, ErrorEndsTheRunAtOnceAndGivesBackTheScreen) {
  openPage();
  const std::vector<std::string> files = {file("a.vds"), file("b.vds"), file("c.vds")};
  list(files);
  during = [](int file) {
    if (file == 2) throw std::runtime_error("Datenträger nicht bereit");
  };
  frame->cmd_manuconvertstart_Click();

  EXPECT_EQ(std::vector<std::string>(files.begin(), files.begin() + 2), converted());
  EXPECT_TRUE(frame->UPB1->isHidden());
  EXPECT_EQ(nullptr, QApplication::overrideCursor());
  const std::string log = test.context.errorLog();
  // The log gets one line naming the handler and the page, followed by the exception text.
  EXPECT_EQ(1, linesOf(log));
  EXPECT_NE(std::string::npos, log.find("cmd_manuconvertstart_Click of Formular frm_mdic_run"));
  EXPECT_NE(std::string::npos, log.find("Datenträger nicht bereit"));
  // The list and the button as they were: the user can start again.
  EXPECT_EQ(files, itemsOf(*frame->lst_manuopen));
  // The text box keeps the path of the file that failed, not the first file or an empty text.
  EXPECT_EQ(files[1], frame->txt_manuopen->text().toStdString());
  EXPECT_TRUE(frame->cmd_manuconvertstart->isEnabled());
  EXPECT_TRUE(frame->cmd_manuopen->isEnabled());
  EXPECT_TRUE(page->ucToolbar1->isEnabled());
}

// Runs once with the settings page opened before the run and once with it opened from inside the
// first conversion. Either way its toolbar must be disabled during the run and enabled again
// afterwards.
TEST_F(RunPageManual, DuringARunNothingElseStartsOrSaves) {
  for (const bool settingsFirst : {true, false}) {
    SCOPED_TRACE(settingsFirst ? "settings page open before the run" : "settings page opened during the run");
    conversions.clear();
    test.dialogs.openCalls.clear();
    openInMainWindow(settingsFirst);
    const std::string first = file("a.vds"), second = file("b.vds");
    list({first, second});
    auto* runPage = static_cast<frm_mdic_run*>(window->pages().loadedPages("frm_mdic_run")[0]);
    // Only the first file tests and pokes the page. A nested start, a nested open and a late drop
    // all come in while the run is still going.
    during = [&](int file) {
      if (file != 1) return;
      if (!settingsFirst) openSettings();
      EXPECT_FALSE(frame->cmd_manuconvertstart->isEnabled());
      EXPECT_FALSE(frame->cmd_manuopen->isEnabled());
      EXPECT_FALSE(frame->lst_manuopen->acceptDrops());
      EXPECT_FALSE(runPage->ucToolbar1->isEnabled());
      EXPECT_FALSE(settings->toolbar->isEnabled());
      EXPECT_TRUE(frame->UPB1->isVisible());
      EXPECT_TRUE(frame->UPB1->Enabled());
      ASSERT_NE(nullptr, QApplication::overrideCursor());
      EXPECT_EQ(Qt::WaitCursor, QApplication::overrideCursor()->shape());
      // What still reaches the frame while the window runs its events.
      QMimeData data;
      data.setUrls({QUrl::fromLocalFile("/m/late.vds")});
      QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(frame->lst_manuopen->viewport(), &enter);
      EXPECT_FALSE(enter.isAccepted()) << "the list takes no drop";
      // If this nested start were accepted, a third or later entry would appear in `converted()`
      // below.
      frame->cmd_manuconvertstart_Click();
      frame->cmd_manuopen_Click();
      frame->lst_manuopen_DragDrop({QUrl::fromLocalFile("/m/late.vds")});
    };
    frame->cmd_manuconvertstart_Click();

    // The late drop was not added: the list ends empty because the finished run clears it, and
    // `converted()` holds only the two files listed before the start.
    EXPECT_EQ((std::vector<std::string>{first, second}), converted()) << "no second run inside the first";
    EXPECT_TRUE(test.dialogs.openCalls.empty());
    EXPECT_EQ(0, frame->lst_manuopen->count());
    EXPECT_TRUE(runPage->ucToolbar1->isEnabled());
    EXPECT_TRUE(settings->toolbar->isEnabled());
    window.reset();
    settings = nullptr;
  }
}

// During the first file the run page's sub-window is deleted, which deletes the page and its frame
// with it. The run must stop after that file and put back the shared state it had changed, namely
// the toolbar, the cursor and the running flag.
TEST_F(RunPageManual, PageGoneDuringARunEndsTheRunWithoutTouchingIt) {
  openInMainWindow();
  list({file("a.vds"), file("b.vds")});
  during = [&](int file) {
    if (file != 1) return;
    // A list's iterators are not disturbed by deleting one sub-window: `subWindowList()` returns a
    // copy, so the loop walks a snapshot.
    for (QMdiSubWindow* sub : window->area->subWindowList()) {
      if (sub->widget()->objectName() == "frm_mdic_run") delete sub;
    }
  };
  frame->cmd_manuconvertstart_Click();

  EXPECT_EQ(1u, conversions.size());
  EXPECT_TRUE(window->pages().loadedPages("frm_mdic_run").empty());
  EXPECT_TRUE(settings->toolbar->isEnabled());
  EXPECT_EQ(nullptr, QApplication::overrideCursor());
  EXPECT_FALSE(test.services.conversionRunning);
  // With no run page left, a status line has nowhere to go, and the call reports false.
  EXPECT_FALSE(services::fkt_lststatus(*test.context, "danach")) << "no page takes status lines";
}

// The program is asked to end during the first of three files. `exitsDuringFile` captures the exit
// count at the end of each conversion. A value of {0} shows the exit had not happened yet inside
// the file, and that no second file ran.
TEST_F(RunPageManual, EndingTheProgramDuringARunWaitsForTheFileInProgress) {
  const struct {
    const char* how;
    std::function<void(frm_mdi_main&)> end;
  } cases[] = {{"Exit", [](frm_mdi_main& w) { w.mnu_file_Exit(); }},
               {"closing the window", [](frm_mdi_main& w) { EXPECT_FALSE(w.close()) << "the window stays"; }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    conversions.clear();
    test.exitStatuses.clear();
    openInMainWindow();
    list({file("a.vds"), file("b.vds"), file("c.vds")});
    std::vector<int> exitsDuringFile;
    during = [&](int file) {
      if (file == 1) c.end(*window);
      exitsDuringFile.push_back(static_cast<int>(test.exitStatuses.size()));
    };
    frame->cmd_manuconvertstart_Click();

    EXPECT_EQ(1u, conversions.size()) << "the run stops after the file in progress";
    EXPECT_EQ(std::vector<int>{0}, exitsDuringFile) << "never in the middle of a file";
    EXPECT_EQ(1u, test.exitStatuses.size());
    EXPECT_EQ(nullptr, QApplication::overrideCursor());
    EXPECT_FALSE(test.services.conversionRunning);
    window.reset();
  }
}

// The first status menu entry copies the current line. With no selection it puts an empty text on
// the clipboard rather than leaving the previous text there.
TEST_F(RunPageManual, MenusCopyTheChosenLine) {
  openPage();
  for (const char* line : {"Start", "Konvertierung beginnt", "Fertig"}) frame->lst_status->addItem(line);
  frame->lst_status->setCurrentRow(1);
  frame->mnu_statuslistbox[0]->trigger();
  EXPECT_EQ("Konvertierung beginnt", QGuiApplication::clipboard()->text());
  frame->lst_status->clearSelection();
  frame->mnu_statuslistbox[0]->trigger();
  EXPECT_EQ("", QGuiApplication::clipboard()->text());

  // Two lines are appended to the preview. The tab in the first comes back unchanged in the copied
  // text of the top item.
  FileInfoList preview(*frame->pBack->lst_fileinfo);
  preview.appendLine("File Name:\tKessel.qnd");
  preview.appendLine(" ");
  frame->pBack->lst_fileinfo->setCurrentItem(frame->pBack->lst_fileinfo->topLevelItem(0));
  frame->mnu_lisbox->trigger();
  EXPECT_EQ("File Name:\tKessel.qnd", QGuiApplication::clipboard()->text());
}

// The page is shown and resized so that the viewports have a real size and mapping for the mouse
// events.
TEST_F(RunPageManual, MenusPopUpOnTheirMouseGestures) {
  openPage();
  page->resize(900, 700);
  page->show();
  frame->lst_status->addItem("Start");
  QWidget* status = frame->lst_status->viewport();
  const auto send = [](QWidget* target, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
  };
  send(status, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton);
  EXPECT_TRUE(frame->menu_statuslistbox->isVisible()) << "right click";
  frame->menu_statuslistbox->hide();
  // A left press alone does not open the menu. A move with the left button held, right after that
  // press, does.
  send(status, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
  EXPECT_FALSE(frame->menu_statuslistbox->isVisible()) << "a left press alone";
  send(status, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
  EXPECT_TRUE(frame->menu_statuslistbox->isVisible()) << "a drag with the left button";
  frame->menu_statuslistbox->hide();

  // On the preview a left press alone is enough, unlike on the status list.
  frame->pBack->show();
  send(frame->pBack->lst_fileinfo->viewport(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
  EXPECT_TRUE(frame->menu_listbox->isVisible()) << "a left press on the preview";
  frame->menu_listbox->hide();
}

// The target already holds longer text. An exact match afterwards shows the file is replaced, not
// appended to or partly overwritten, and every line, including the last, ends in CRLF.
TEST_F(RunPageManual, SaveWritesTheStatusLinesWithCrLf) {
  openPage();
  for (const char* line : {"Start", "Datei übertragen: /daten/Kessel 3.qnd", "Zeit: 12,50 ms"}) {
    frame->lst_status->addItem(QString::fromUtf8(line));
  }
  const std::string target = test.context.folder() + "/status.txt";
  std::ofstream(target) << "older and longer content than the new list holds, all of it replaced\r\n";
  // The second scripted answer is an empty name, which the second trigger uses as a cancelled
  // dialog.
  test.dialogs.saveAnswers = {QString::fromStdString(target), ""};
  frame->mnu_statuslistbox[1]->trigger();
  EXPECT_EQ("Start\r\nDatei übertragen: /daten/Kessel 3.qnd\r\nZeit: 12,50 ms\r\n",
            platform::readWholeFile(target).value_or(""));
  EXPECT_EQ("status.txt", frame->ComDlgX->SaveInitialFilename());
  EXPECT_EQ("Text File (*.txt)|*.txt|all Files (*.*)|*.*", frame->ComDlgX->SaveFilter());

  // A cancelled dialog writes nothing.
  frame->lst_status->addItem("later");
  frame->mnu_statuslistbox[1]->trigger();
  // Still three lines: the cancelled save did not write the "later" line.
  EXPECT_EQ(3, linesOf(platform::readWholeFile(target).value_or("")));
  EXPECT_EQ("", test.context.errorLog());
}

// The folder "fehlt" does not exist. The save fails, writes one error-log line naming the menu
// handler, shows one alert, and does not create the folder.
TEST_F(RunPageManual, SaveToAPlaceThatCannotBeWrittenIsReported) {
  openPage();
  frame->lst_status->addItem("Start");
  test.dialogs.saveAnswers = {QString::fromStdString(test.context.folder() + "/fehlt/status.txt")};
  frame->mnu_statuslistbox[1]->trigger();
  const std::string log = test.context.errorLog();
  EXPECT_EQ(1, linesOf(log));
  EXPECT_NE(std::string::npos, log.find("mnu_statuslistbox_Click of Formular frm_mdic_run"));
  EXPECT_EQ(1u, test.context.alerts().shown.size()) << "the user is told";
  EXPECT_FALSE(fs::exists(test.context.folder() + "/fehlt"));
}

// The Lumo reader hook counts reads, showing that the preview opened the ".LDS" file. There are
// three scripted open-dialog answers, and the middle one is empty, which acts as a cancel.
TEST_F(RunPageManual, OpenStartsInTheRememberedFolderWhileItExists) {
  int lumoOpened = 0;
  test.services.readers.lumo.DllLumoopenReadFile = [&](auto...) {
    ++lumoOpened;
    return std::int32_t{1};
  };
  openPage();
  const std::string picked = test.context.folder() + "/Linie 2";
  fs::create_directories(picked);
  const std::string a = picked + "/a.vds", b = picked + "/b.QND", lumo = picked + "/c.LDS";
  for (const std::string& path : {a, b, lumo}) std::ofstream(path) << "x";
  // The user pattern makes the dialog add a "Userdef." filter, as checked on the first call.
  page->txt_filetypuserdef->setText("*.dat");
  test.dialogs.openAnswers = {{{QString::fromStdString(lumo), QString::fromStdString(b)},
                               {QString::fromStdString(a), QString::fromStdString(b)}},
                              {{}, {}},
                              {{}, {QString::fromStdString(a)}}};
  frame->cmd_manuopen_Click();
  EXPECT_EQ("b.QND", frame->pBack->lblFileName->Caption().toStdString()) << "the file moved to was previewed";
  EXPECT_LT(0, lumoOpened) << "this page's preview reads Lumo files";
  frame->cmd_manuopen_Click();  // cancelled: nothing changes
  EXPECT_EQ((std::vector<std::string>{a, b}), itemsOf(*frame->lst_manuopen));
  EXPECT_EQ(a, frame->txt_manuopen->text().toStdString());
  EXPECT_TRUE(frame->cmd_manuconvertstart->isEnabled());
  // The folder used by the last pick is removed, so the third dialog starts from the source folder
  // again.
  fs::remove_all(picked);
  page->txt_filetypuserdef->clear();
  frame->cmd_manuopen_Click();
  // The third pick replaces the list instead of adding to it, and the picked file is listed
  // although its folder was removed.
  EXPECT_EQ(std::vector<std::string>{a}, itemsOf(*frame->lst_manuopen));

  // The first dialog starts in the source folder set in SetUp. The second starts where the first
  // pick was made, while that folder still exists.
  ASSERT_EQ(3u, test.dialogs.openCalls.size());
  EXPECT_EQ(QString::fromStdString(in), test.dialogs.openCalls[0].initialDir);
  EXPECT_EQ(QString::fromStdString(picked), test.dialogs.openCalls[1].initialDir);
  EXPECT_EQ(QString::fromStdString(in), test.dialogs.openCalls[2].initialDir) << "the remembered folder is gone";
  const QString dataFilter =
      "Files (*.vse;*.vsd;*.vev;*.vds;*.vad;*.vae;*.vbd;*.vbe;*.qnd;*.qns;*.lev;*.lds)|"
      "*.vse;*.vsd;*.vev;*.vds;*.vad;*.vae;*.vbd;*.vbe;*.qnd;*.qns;*.lev;*.lds|"
      "Display Data File (*.vsd;*.vds;*.vad;*.vbd;*.qnd;*.lds)|*.vsd;*.vds;*.vad;*.vbd;*.qnd;*.lds|"
      "Display Event (*.vse;*.vev;*.vae;*.vbe;*.lev)|*.vse;*.vev;*.vae;*.vbe;*.lev|"
      "Sync. Files (*.qns)|*.qns";
  EXPECT_EQ(dataFilter + "|Userdef. (*.dat)|*.dat", test.dialogs.openCalls[0].filter);
  EXPECT_EQ(dataFilter, test.dialogs.openCalls[2].filter) << "no user pattern, no user filter";
  for (const OpenCall& call : test.dialogs.openCalls) {
    // Every open dialog allows several files and is hosted beside the preview panel `pBack`.
    EXPECT_EQ(controls::cCommonDialog::kDefaultOpenFlags | controls::cCommonDialog::kAllowMultiSelect, call.flags);
    EXPECT_EQ(frame->pBack, call.hosted.data());
    EXPECT_EQ(1, call.align);
  }
}

// A QN recording of one channel sampled once a second.
testsupport::QnFileDescription ovenRecording() {
  constexpr std::int32_t kStart = 1716555909;  // 2024-05-24 13:05:09 UTC
  // The start and end times span the three scans below, which are one second apart and hold the
  // values 215, 216 and 217 on channel 0.
  testsupport::QnFileDescription file;
  file.startEndTime = {kStart, 0, kStart + 2, 0};
  file.channels = {{.tag = "TI-101", .name = "Vorlauf", .unit = "degC", .width = 2}};
  testsupport::QnFifoDescription fifo;
  fifo.samplingInterval = 1000;
  for (std::int32_t k = 0; k < 3; ++k) {
    fifo.scans.push_back({0, kStart + k, 0, {{0, static_cast<std::uint32_t>(215 + k)}}});
  }
  file.units = {{.fifos = {fifo}}};
  return file;
}

// The page on the program's own conversion entry and reader libraries,
// converting to CSV into "<folder>/ziel" and keeping the sources listed.
class RunPageManualForReal : public RunPageManual {
 protected:
  // The base SetUp runs first, so the options are loaded and the source folder exists before the
  // target options are overwritten. The name format "$O" gives the target the source's base name,
  // so "Ofen_3.qnd" becomes "Ofen_3.csv".
  void SetUp() override {
    RunPageManual::SetUp();
    fs::create_directories(out);
    services::OptionFileSettings& o = test.context->options;
    o.targetpath = o.targetpathtemplate = out;
    o.targetnameformat = "$O";
    o.fileextension = "csv";
    o.binfilemodus = 2;
    o.targetformat = 0;
    o.channellist = {"ALL"};
    // Replaces the recording entry from the base class, so `conversions` and `during` stay unused
    // in these tests.
    test.services.convertMain = [this](const std::string& path, const std::string& subPath,
                                       const std::string& targetName, bool interactive) {
      return engine::fkt_convertmain(engine, converters, path, subPath, targetName, interactive);
    };
  }

  // These members are initialised in the order declared, after the base class. `engine` can
  // therefore use `readers` and the base's `test.context`, which are both ready by then.
  const std::string out = test.context.folder() + "/ziel";
  const bindings::ReaderFunctions readers = bindings::programFolderReaderFunctions(QM_PROGRAM_DIR);
  engine::EngineContext engine{*test.context, readers.qn, {}, readers.vel, readers.sorrel, readers.lumo, readers.teal};
  const engine::ConverterTable converters = engine::standardConverterTable();
};

// The status list must hold the temporary ".tmp" path under the target folder, and the CSV must
// contain the channel tag.
TEST_F(RunPageManualForReal, RealQnFileIsConvertedFromThePage) {
  const std::string source = in + "/Ofen_3.qnd";
  testsupport::writeImage(source, testsupport::buildQnFile(ovenRecording()).bytes);
  openPage();
  frame->lst_manuopen_DragDrop({QUrl::fromLocalFile(QString::fromStdString(source))});
  frame->cmd_manuconvertstart->click();

  const std::string csv = platform::readWholeFile(out + "/Ofen_3.csv").value_or("");
  EXPECT_NE(std::string::npos, csv.find("TI-101")) << csv;
  const std::vector<std::string> lines = statusLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ("Start", lines.front());
  EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), out + "/Ofen_3.tmp")) << testing::PrintToString(lines);
  EXPECT_EQ("", test.context.errorLog());
}

// The first drop gives a name containing a line feed. The conversion refuses it and logs one line
// in which the line feed is shown as a space. The source keeps its size, the target folder stays
// empty, and the done list "sourcefiledb.dat" stays empty or absent.
TEST_F(RunPageManualForReal, DroppedNameWithALineFeedIsRefusedAndALaterPieceConverts) {
  const auto bytes = testsupport::buildQnFile(ovenRecording()).bytes;
  const std::string broken = in + "/a\nb.qnd";
  const std::string piece = in + "/b.qnd";
  testsupport::writeImage(broken, bytes);
  testsupport::writeImage(piece, bytes);
  openPage();
  const std::string doneList = test.context.folder() + "/sourcefiledb.dat";

  frame->lst_manuopen_DragDrop({QUrl::fromLocalFile(QString::fromStdString(broken))});
  frame->cmd_manuconvertstart->click();
  const std::string log = test.context.errorLog();
  EXPECT_EQ(1, linesOf(log)) << log;
  EXPECT_NE(std::string::npos, log.find("the source " + in + "/a b.qnd holds a control character")) << log;
  EXPECT_EQ(bytes.size(), fs::file_size(broken));
  EXPECT_TRUE(fs::is_empty(out));
  EXPECT_EQ("", platform::readWholeFile(doneList).value_or(""));

  // A clean name converts next. It adds one CRLF-terminated line to the done list and no further
  // error-log line, so the log still has just the earlier one.
  frame->lst_manuopen_DragDrop({QUrl::fromLocalFile(QString::fromStdString(piece))});
  frame->cmd_manuconvertstart->click();
  EXPECT_TRUE(fs::exists(out + "/b.csv"));
  EXPECT_EQ("b.qnd    b.qnd\r\n", platform::readWholeFile(doneList).value_or(""));
  EXPECT_EQ(1, linesOf(test.context.errorLog())) << test.context.errorLog();
}

}  // namespace
}  // namespace qm::pages
