// The index program's window: load, the dialogs it asks, and UPDATE.
#include "indexer/frm_main.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QStyleFactory>
#include <QTimer>
#include <memory>

#include "indexer/tests/catalyn_tree.h"
#include "testsupport/temp_dir.h"

namespace qm::indexer {
namespace {

// Records what the window passes to each dialog and returns whatever answer the test sets, so no
// real dialog opens.
class FakeDialogs : public CatalynDialogs {
 public:
  QString BrowseFolders(controls::XQBrowseFolders& browser, QWidget* owner) override {
    browsed = {browser.InitialDir(), browser.Caption()};
    browseShowsStatus = browser.ShowStatus();
    browseOwner = owner;
    return folderAnswer;
  }
  OpenDialogResult OpenFileDialog(modAPICommonDialog& dialogs, QWidget* owner, std::int16_t centring) override {
    openRecord = dialogs.record();
    openOwner = owner;
    openCentring = centring;
    return fileAnswer;
  }
  void MsgBox(QWidget*, const QString& text) override { messages << text; }

  QString folderAnswer;
  QStringList browsed;
  bool browseShowsStatus = true;
  QWidget* browseOwner = nullptr;
  // The default answer is a cancel: count 0, no names, no folder, cancelled true.
  OpenDialogResult fileAnswer{0, {}, {}, true};
  modAPICommonDialog::OpenFileRecord openRecord;
  QWidget* openOwner = nullptr;
  std::int16_t openCentring = 0;
  QStringList messages;
};

class FrmMainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    // The program folder is where the window looks for Quillmark.ini and where the default
    // done-list path points.
    std::filesystem::create_directories(programFolder());
  }

  std::filesystem::path programFolder() const { return dir / "program"; }
  std::filesystem::path source() const { return dir / "src"; }
  std::filesystem::path doneList() const { return programFolder() / "sourcefiledb.dat"; }

  frm_main& open() {
    window = std::make_unique<frm_main>(platform::ProgramLocation{programFolder().string(), "Catalyn"}, dialogs);
    window->show();
    return *window;
  }
  template <class T>
  T* control(const char* name) const {
    T* found = window->findChild<T*>(name);
    // EXPECT rather than ASSERT, so a missing control is reported and the caller gets nullptr.
    EXPECT_TRUE(found) << name;
    return found;
  }
  ListGrid& grid() const { return *control<ListGrid>("lst_foundfiles"); }
  QString text(const char* name) const {
    // A QLabel of that name is read first; any other name is taken to be a QLineEdit.
    if (auto* label = window->findChild<QLabel*>(name)) return label->text();
    return control<QLineEdit>(name)->text();
  }

  // Runs UPDATE over `folder` to its end.
  void update(const std::filesystem::path& folder) {
    control<QLineEdit>("txt_sourcefolder")->setText(QString::fromStdString(folder.string()));
    QEventLoop loop;
    // The loop quits on UpdateEnded or after 10 s, whichever comes first. It is connected before
    // the click, so a run that ends at once is not missed.
    QObject::connect(window.get(), &frm_main::UpdateEnded, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    control<QPushButton>("cmd_updateindexfile")->click();
    // A run already over when click returns leaves updating() false, and exec is skipped.
    if (window->updating()) loop.exec();
    // A fatal assertion in this void helper ends only the helper, and the calling test goes on.
    ASSERT_FALSE(window->updating());
  }
  QStringList column(int col) const {
    QStringList texts;
    // Rows are read in the grid's current order, so after a header sort the list follows the
    // sorted rows.
    for (int row = 0; row < grid().ItemCount(); ++row) texts << grid().CellText(row, col);
    return texts;
  }

  testsupport::TempDir dir;
  FakeDialogs dialogs;
  std::unique_ptr<frm_main> window;
};

TEST_F(FrmMainTest, LoadFillsTheBoxesAndSetsUpTheGrid) {
  // A CRLF option file whose [file] sourcepath must appear in the source box.
  writeFile(programFolder() / "Quillmark.ini", "[file]\r\nsourcepath=/data/recorder\r\n");
  open();
  EXPECT_EQ("Catalyn", window->windowTitle());
  EXPECT_EQ("/data/recorder", text("txt_sourcefolder"));
  EXPECT_EQ(QString::fromStdString(doneList().string()), text("txt_indexfile"));
  EXPECT_EQ("", text("lbl_status"));
  EXPECT_EQ("Source folder:", text("lbl_sourcefolder"));
  EXPECT_EQ("Indexfile:", text("lbl_indexfile"));
  EXPECT_EQ("&UPDATE", control<QPushButton>("cmd_updateindexfile")->text());
  // Loading alone must not walk the source or create the done-list.
  EXPECT_FALSE(std::filesystem::exists(doneList())) << "nothing is scanned or looked up";

  ListGrid& files = grid();
  EXPECT_EQ(0, files.ItemCount());
  EXPECT_EQ(1, files.Cols());
  EXPECT_EQ("file", files.ColHeading(0));
  EXPECT_EQ("result", files.ColHeading(1));
  EXPECT_EQ(7000.f, files.ColWidth(0));
  EXPECT_EQ(900.f, files.ColWidth(1));
  EXPECT_EQ(4, files.ColAlignment(1));
  EXPECT_EQ(18, files.EditTrigger());
  EXPECT_EQ(315, files.RowHeightMin());
  EXPECT_TRUE(files.ColumnSort());
  EXPECT_TRUE(files.Editable());
  EXPECT_TRUE(files.Redraw());
  EXPECT_EQ(8.25, files.Font().pointSizeF());
}

TEST_F(FrmMainTest, ControlsSitAtTheirTwipPlacesInTabOrder) {
  open();
  const double dpiX = window->logicalDpiX();
  const double dpiY = window->logicalDpiY();
  // 1440 twips per inch. At 96 dpi, 240 twips gives 240 × 96 / 1440 = 16 px, rounded by lround.
  const auto pixels = [](double twips, double dpi) { return static_cast<int>(std::lround(twips * dpi / 1440)); };
  const struct {
    const char* name;
    int left, top, width, height;
  } places[] = {
      {"lbl_sourcefolder", 240, 720, 1575, 255},       {"txt_sourcefolder", 1920, 720, 5895, 285},
      {"cmd_searchsourcefolder", 7920, 720, 855, 255}, {"lbl_indexfile", 240, 1200, 1575, 255},
      {"txt_indexfile", 1920, 1200, 5895, 285},        {"cmd_searchindexfile", 7920, 1200, 855, 255},
      {"cmd_updateindexfile", 7320, 1680, 1455, 495},  {"lbl_status", 120, 1800, 5655, 255},
      {"lst_foundfiles", 120, 2280, 8655, 5055},
  };
  for (const auto& place : places) {
    const QRect expected(pixels(place.left, dpiX), pixels(place.top, dpiY), pixels(place.width, dpiX),
                         pixels(place.height, dpiY));
    EXPECT_EQ(expected, control<QWidget>(place.name)->geometry()) << place.name;
  }
  EXPECT_EQ(QSize(pixels(8910, dpiX), pixels(7620, dpiY)), window->size());

  const QRect gridPlace = grid().geometry();
  window->resize(window->width() + 200, window->height() + 100);
  // Placement is absolute, so a bigger window leaves the grid where it was.
  EXPECT_EQ(gridPlace, grid().geometry()) << "nothing moves on resize";

  // The tab order differs from the screen order: the index-file box and its button come before the
  // source button.
  const QStringList tabOrder = {"txt_sourcefolder",       "txt_indexfile",       "cmd_searchindexfile",
                                "cmd_searchsourcefolder", "cmd_updateindexfile", "lst_foundfiles"};
  QStringList chain;
  QWidget* first = control<QWidget>("txt_sourcefolder");
  QWidget* at = first;
  // Goes once round the whole focus chain from the source box, keeping only the listed names in
  // the order they are met.
  do {
    if (tabOrder.contains(at->objectName())) chain << at->objectName();
    at = at->nextInFocusChain();
  } while (at != first);
  EXPECT_EQ(tabOrder, chain);
}

TEST_F(FrmMainTest, UnreadableOptionFileLeavesTheSourceFolderEmpty) {
  // A folder where the option file should be cannot be read as one, so the source box stays empty.
  std::filesystem::create_directory(programFolder() / "Quillmark.ini");
  open();
  EXPECT_EQ("", text("txt_sourcefolder"));
}

TEST_F(FrmMainTest, UpdateMarksEveryRowAndAppendsTheMissingNames) {
  // "c.vsd" has no listed ending. "b.VDS" matches in upper case, and ".h.qnd" matches because the
  // dot before "qnd" is present.
  writeTree(source(), {"a.vds", "s/b.VDS", "s/c.vsd", ".h.qnd"});
  writeFile(doneList(), "a.vds\r\n");
  open();
  control<QLineEdit>("txt_sourcefolder")->setText(QString::fromStdString(source().string()));
  control<QPushButton>("cmd_updateindexfile")->click();
  // UPDATE runs off the GUI thread. While it runs, every input is disabled and the wait cursor is
  // set.
  ASSERT_TRUE(window->updating());
  for (const char* input : {"txt_sourcefolder", "txt_indexfile", "cmd_searchsourcefolder", "cmd_searchindexfile",
                            "cmd_updateindexfile", "lst_foundfiles"}) {
    EXPECT_FALSE(control<QWidget>(input)->isEnabled()) << input;
  }
  EXPECT_EQ(Qt::WaitCursor, QApplication::overrideCursor()->shape());
  update(source());  // waits for the one running

  const QString root = QString::fromStdString(source().string());
  // Grouped by pattern: both vds files come first, "a.vds" before folder "s", then the qnd file.
  EXPECT_EQ(QStringList({root + "/a.vds", root + "/s/b.VDS", root + "/.h.qnd"}), column(0));
  EXPECT_EQ(QStringList({"available", "indicated", "indicated"}), column(1));
  EXPECT_EQ("3", text("lbl_status"));
  // "a.vds" was already listed and is not written again; the two new names follow in row order.
  EXPECT_EQ("a.vds\r\nb.VDS\r\n.h.qnd\r\n", readFile(doneList()));
  EXPECT_TRUE(control<QWidget>("lst_foundfiles")->isEnabled());
  EXPECT_EQ(nullptr, QApplication::overrideCursor());
  EXPECT_TRUE(dialogs.messages.isEmpty());

  update(source());
  // The second run finds every name listed, so all rows are available and the file is unchanged.
  EXPECT_EQ(QStringList({"available", "available", "available"}), column(1));
  EXPECT_EQ("3", text("lbl_status")) << "the count alone";
  EXPECT_EQ("a.vds\r\nb.VDS\r\n.h.qnd\r\n", readFile(doneList()));
}

TEST_F(FrmMainTest, TheDoneListGetsTheNameAsOnDiskNotAsShown) {
  // A lone 0xE9 byte is not valid UTF-8.
  const std::string latin1Name = "caf\xE9.vds";  // no UTF-8
  writeTree(source(), {latin1Name});
  open();
  update(source());
  // The grid shows a replacement character, but the done-list gets the original bytes. The second
  // run finds the name, so lookup uses those bytes too.
  EXPECT_EQ(QString::fromStdString(source().string()) + QString::fromUtf8(u8"/caf\uFFFD.vds"), column(0)[0]);
  EXPECT_EQ(latin1Name + "\r\n", readFile(doneList()));
  update(source());
  EXPECT_EQ(QStringList({"available"}), column(1));
}

TEST_F(FrmMainTest, NameWithALineFeedIsRefusedWithOneMessage) {
  // The done-list already holds "7.vds". Appending "batch\n7.vds" would write a second "7.vds"
  // line, so the refused row must leave the file untouched.
  writeTree(source(), {"batch\n7.vds", "kiln.vad"});
  writeFile(doneList(), "7.vds\r\nkiln.vad\r\n");
  open();
  update(source());
  EXPECT_EQ(QStringList({"refused", "available"}), column(1));
  ASSERT_EQ(1, dialogs.messages.size());
  EXPECT_TRUE(dialogs.messages[0].startsWith("1 file name(s)")) << dialogs.messages[0].toStdString();
  EXPECT_TRUE(dialogs.messages[0].contains("line break"));
  EXPECT_EQ("7.vds\r\nkiln.vad\r\n", readFile(doneList()));
}

TEST_F(FrmMainTest, DoneListFailureIsReportedAndTheWindowGoesOn) {
  writeTree(source(), {"a.vds", "b.vds"});
  // A directory at the done-list path makes the first lookup fail. The message carries the path
  // and the system's reason, and the rows stay listed but unmarked.
  std::filesystem::create_directory(doneList());
  open();
  update(source());
  ASSERT_EQ(1, dialogs.messages.size());
  EXPECT_TRUE(dialogs.messages[0].contains(QString::fromStdString(doneList().string())));
  EXPECT_TRUE(dialogs.messages[0].contains("Is a directory"));
  EXPECT_EQ(QStringList({"", ""}), column(1));
  EXPECT_EQ(2, grid().ItemCount());

  // After the index box points at a new file, UPDATE works again, so the earlier failure did not
  // stop the window.
  control<QLineEdit>("txt_indexfile")->setText(QString::fromStdString((dir / "done.dat").string()));
  update(source());
  EXPECT_EQ(QStringList({"indicated", "indicated"}), column(1));
}

TEST_F(FrmMainTest, MissingOrEmptySourceFolderListsAndWritesNothing) {
  open();
  // A folder that does not exist and an empty path, which must not be walked as the root.
  for (const std::filesystem::path& folder : {dir / "missing", std::filesystem::path()}) {
    update(folder);
    EXPECT_EQ(0, grid().ItemCount());
    EXPECT_EQ("0", text("lbl_status"));
    EXPECT_FALSE(std::filesystem::exists(doneList()));
  }
}

TEST_F(FrmMainTest, HeaderClickOnFileSortsTheRows) {
  writeTree(source(), {"b.vds", "c.vad", "a.vad"});
  open();
  update(source());
  const QString root = QString::fromStdString(source().string());
  // Before sorting, the vds file comes first because its pattern comes first, then the vad files
  // in name order.
  ASSERT_EQ(QStringList({root + "/b.vds", root + "/a.vad", root + "/c.vad"}), column(0));
  QWidget* surface = grid().viewport();
  // A press and release at (20, 5) of the grid's viewport land on the File heading, which sorts by
  // that column.
  const QPoint header(20, 5);
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, header, surface->mapToGlobal(header), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
    QApplication::sendEvent(surface, &event);
  }
  EXPECT_EQ(QStringList({root + "/a.vad", root + "/b.vds", root + "/c.vad"}), column(0));
  // Each result cell must stay with its path after the sort.
  EXPECT_EQ(QStringList({"indicated", "indicated", "indicated"}), column(1)) << "results move with their rows";
}

TEST_F(FrmMainTest, FolderBrowserStartsAtTheTypedFolder) {
  open();
  auto* box = control<QLineEdit>("txt_sourcefolder");
  box->setText("/data/recorder");
  dialogs.folderAnswer = "";
  control<QPushButton>("cmd_searchsourcefolder")->click();
  // Both the browser's starting folder and its caption are the typed folder.
  EXPECT_EQ(QStringList({"/data/recorder", "/data/recorder"}), dialogs.browsed);
  EXPECT_FALSE(dialogs.browseShowsStatus);
  EXPECT_EQ(window.get(), dialogs.browseOwner);
  EXPECT_EQ("/data/recorder", box->text()) << "cancelled";

  // "/" is a real answer and replaces the box text; only an empty answer counts as a cancel.
  dialogs.folderAnswer = "/";
  control<QPushButton>("cmd_searchsourcefolder")->click();
  EXPECT_EQ("/", box->text());
}

TEST_F(FrmMainTest, IndexFileDialogGivesFolderAndName) {
  open();
  control<QPushButton>("cmd_searchindexfile")->click();
  EXPECT_EQ(QStringList({"sourcefiledb.dat (*.dat)", "All files (*)"}), dialogs.openRecord.filter);
  EXPECT_EQ("Please Select the sourcefiledb.dat...", dialogs.openRecord.title);
  EXPECT_EQ(QString::fromStdString(programFolder().string()) + "/", dialogs.openRecord.initialDir);
  // -1 is modAPICommonDialog::kCentreOnOwner.
  EXPECT_EQ(-1, dialogs.openCentring);
  EXPECT_EQ(window.get(), dialogs.openOwner);
  EXPECT_EQ(QString::fromStdString(doneList().string()), text("txt_indexfile")) << "cancelled";

  // The folder already ends with "/", so the box gets the folder and the name joined directly.
  dialogs.fileAnswer = {1, {"plant.dat"}, "/data/lists/", false};
  control<QPushButton>("cmd_searchindexfile")->click();
  EXPECT_EQ("/data/lists/plant.dat", text("txt_indexfile"));
}

TEST_F(FrmMainTest, ClosingDuringUpdateStopsIt) {
  // 300 files keep UPDATE running while close is called.
  for (int i = 0; i < 300; ++i) writeTree(source(), {"oven_" + std::to_string(i) + ".vds"});
  open();
  control<QLineEdit>("txt_sourcefolder")->setText(QString::fromStdString(source().string()));
  control<QPushButton>("cmd_updateindexfile")->click();
  window->close();
  // Closing stops the worker and clears the wait cursor before close returns.
  EXPECT_FALSE(window->updating());
  EXPECT_EQ(nullptr, QApplication::overrideCursor());
  window.reset();
  QApplication::processEvents();
  const std::string listed = readFile(doneList());
  // The stop can come at any row, so only an upper bound on appended lines holds.
  EXPECT_LE(std::count(listed.begin(), listed.end(), '\n'), 300);
}

}  // namespace
}  // namespace qm::indexer
