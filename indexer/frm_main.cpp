/*
 * Builds the index window, fills its boxes from the option file and the done-list path, and runs
 * UPDATE on a background thread. cmd_updateindexfile_Click disables the inputs, shows a wait
 * cursor and starts a std::jthread that calls runIndexUpdate. The worker's found, marked and final
 * events are queued back to the window's thread, where showFound, showMark and endUpdate act only
 * while updating_ is set. endUpdate re-enables the window, reports failures through the
 * CatalynDialogs seam and emits UpdateEnded. stopUpdate, called from the destructor and
 * closeEvent, stops and joins the worker and clears updating_, so calls still queued from the
 * worker do nothing.
 */
#include "indexer/frm_main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <system_error>

#include "app/controls/common/round_half_even.h"
#include "app/engine/done_list/mod_comparestring.h"
#include "app/services/helpers/twips.h"

namespace qm::indexer {
namespace {

// The client area and the controls' places, in twips.
constexpr int kClientWidth = 8910;
constexpr int kClientHeight = 7620;
// A control's rectangle in twips; placeControls turns each field into pixels separately.
struct Place {
  int left, top, width, height;
};
constexpr Place kSourceFolderLabel{240, 720, 1575, 255};
constexpr Place kSourceFolderBox{1920, 720, 5895, 285};
constexpr Place kSourceFolderButton{7920, 720, 855, 255};
constexpr Place kIndexFileLabel{240, 1200, 1575, 255};
constexpr Place kIndexFileBox{1920, 1200, 5895, 285};
constexpr Place kIndexFileButton{7920, 1200, 855, 255};
constexpr Place kUpdateButton{7320, 1680, 1455, 495};
constexpr Place kStatusLabel{120, 1800, 5655, 255};
constexpr Place kGrid{120, 2280, 8655, 5055};

constexpr int kRowHeightMin = 315;
constexpr int kFileColumnWidth = 7000;
constexpr int kResultColumnWidth = 900;
constexpr int kEditTriggerDoubleClickEnterEsc = 18;
constexpr double kGridFontPoints = 8.25;

// Worker paths are bytes made by QFile::encodeName in cmd_updateindexfile_Click; fromLocal8Bit
// turns them back into text for the grid.
QString decodedPath(const std::string& path) { return QString::fromLocal8Bit(path); }

}  // namespace

// program_ is declared before ini_, so it is already moved in when ini_ is built from it. The
// child widgets are parented to this window, which deletes them. Form_Load runs last because it
// needs the grid and the boxes.
frm_main::frm_main(platform::ProgramLocation program, CatalynDialogs& dialogs, QWidget* parent)
    : QWidget(parent), program_(std::move(program)), dialogs_(dialogs), ini_(program_) {
  setObjectName("frm_main");
  setWindowTitle("Catalyn");
  XQBrowseFolders1 = new controls::XQBrowseFolders(this);
  XQBrowseFolders1->setObjectName("XQBrowseFolders1");
  lbl_sourcefolder = new QLabel("Source folder:", this);
  txt_sourcefolder = new QLineEdit(this);
  cmd_searchsourcefolder = new QPushButton("...", this);
  lbl_indexfile = new QLabel("Indexfile:", this);
  txt_indexfile = new QLineEdit(this);
  cmd_searchindexfile = new QPushButton("...", this);
  cmd_updateindexfile = new QPushButton("&UPDATE", this);
  lbl_status = new QLabel(this);
  lst_foundfiles = new ListGrid(this);
  lbl_sourcefolder->setObjectName("lbl_sourcefolder");
  txt_sourcefolder->setObjectName("txt_sourcefolder");
  cmd_searchsourcefolder->setObjectName("cmd_searchsourcefolder");
  lbl_indexfile->setObjectName("lbl_indexfile");
  txt_indexfile->setObjectName("txt_indexfile");
  cmd_searchindexfile->setObjectName("cmd_searchindexfile");
  cmd_updateindexfile->setObjectName("cmd_updateindexfile");
  lbl_status->setObjectName("lbl_status");
  lst_foundfiles->setObjectName("lst_foundfiles");
  // Only the grid gets the smaller point size; the other controls keep the application font.
  QFont gridFont = QApplication::font();
  gridFont.setPointSizeF(kGridFontPoints);
  lst_foundfiles->setFont(gridFont);
  // Placing needs logicalDpiX/Y, so it runs once the window exists; the sizes are not recomputed
  // later.
  placeControls();
  // Tab order: source box, index box, index button, source button, UPDATE, grid.
  QWidget::setTabOrder(txt_sourcefolder, txt_indexfile);
  QWidget::setTabOrder(txt_indexfile, cmd_searchindexfile);
  QWidget::setTabOrder(cmd_searchindexfile, cmd_searchsourcefolder);
  QWidget::setTabOrder(cmd_searchsourcefolder, cmd_updateindexfile);
  QWidget::setTabOrder(cmd_updateindexfile, lst_foundfiles);
  connect(cmd_searchsourcefolder, &QPushButton::clicked, this, &frm_main::cmd_searchsourcefolder_Click);
  connect(cmd_searchindexfile, &QPushButton::clicked, this, &frm_main::cmd_searchindexfile_Click);
  connect(cmd_updateindexfile, &QPushButton::clicked, this, &frm_main::cmd_updateindexfile_Click);
  Form_Load();
}

// Stopping in the body lets the worker end while every member and child widget still exists, and
// restores the wait cursor if an update was running.
frm_main::~frm_main() { stopUpdate(); }

void frm_main::placeControls() {
  // Each twip value is converted with the window's logical DPI and rounded half to even. Position
  // and size are rounded separately, so a right edge can be off by a pixel from the rounded sum.
  const services::ScreenResolution screen{static_cast<double>(logicalDpiX()), static_cast<double>(logicalDpiY())};
  const auto x = [&](int twips) { return controls::roundHalfEven(services::fkt_twipstopixelsx(screen, twips)); };
  const auto y = [&](int twips) { return controls::roundHalfEven(services::fkt_twipstopixelsy(screen, twips)); };
  const auto place = [&](QWidget* control, const Place& at) {
    control->setGeometry(x(at.left), y(at.top), x(at.width), y(at.height));
  };
  // Nothing moves with the window: the places are fixed.
  place(lbl_sourcefolder, kSourceFolderLabel);
  place(txt_sourcefolder, kSourceFolderBox);
  place(cmd_searchsourcefolder, kSourceFolderButton);
  place(lbl_indexfile, kIndexFileLabel);
  place(txt_indexfile, kIndexFileBox);
  place(cmd_searchindexfile, kIndexFileButton);
  place(cmd_updateindexfile, kUpdateButton);
  place(lbl_status, kStatusLabel);
  place(lst_foundfiles, kGrid);
  // resize sets the client area; the frame is added by the window system.
  resize(x(kClientWidth), y(kClientHeight));
}

// Redraw stays off while the grid is set up. Column 0 ("file") is later filled by showFound and
// column 1 ("result") by showMark.
void frm_main::sub_initgrid() {
  lst_foundfiles->setRedraw(false);
  lst_foundfiles->setEditTrigger(kEditTriggerDoubleClickEnterEsc);
  lst_foundfiles->setRowHeightMin(kRowHeightMin);
  lst_foundfiles->setColumnSort(true);
  lst_foundfiles->AddColumn("file", kFileColumnWidth);
  lst_foundfiles->AddColumn("result", kResultColumnWidth);
  lst_foundfiles->setEditable(true);
  lst_foundfiles->setRedraw(true);
}

void frm_main::Form_Load() {
  sub_initgrid();
  lst_foundfiles->Clear();
  // The option file is Quillmark.ini in the program's folder.
  ini_.setINIFile(program_.folder + "/Quillmark.ini");
  std::string sourcePath;
  try {
    // A std::system_error from reading leaves sourcePath empty, so the box starts blank.
    sourcePath = ini_.GetKeyValue("file", "sourcepath");
  } catch (const std::system_error&) {
    // An option file that cannot be read names no source folder.
  }
  txt_sourcefolder->setText(QString::fromStdString(sourcePath));
  // The index box always starts at the done-list path for the program folder, not at an earlier
  // choice.
  txt_indexfile->setText(QString::fromStdString(donelist::doneListPath(program_.folder)));
}

void frm_main::cmd_searchsourcefolder_Click() {
  // The browser starts at the current box text and shows it as the caption. An empty result means
  // the dialog was cancelled, and the box keeps its text.
  XQBrowseFolders1->setInitialDir(txt_sourcefolder->text());
  XQBrowseFolders1->setCaption(txt_sourcefolder->text());
  XQBrowseFolders1->setShowStatus(false);
  const QString path = dialogs_.BrowseFolders(*XQBrowseFolders1, this);
  if (!path.isEmpty()) txt_sourcefolder->setText(path);
}

void frm_main::cmd_searchindexfile_Click() {
  // The record lives in commonDialog_ and keeps the caller's settings between calls; filter, title
  // and folder are set again each time.
  modAPICommonDialog::OpenFileRecord& record = commonDialog_.record();
  record.filter = {"sourcefiledb.dat (*.dat)", "All files (*)"};
  record.title = "Please Select the sourcefiledb.dat...";
  record.initialDir = QString::fromStdString(program_.folder) + "/";
  const OpenDialogResult result = dialogs_.OpenFileDialog(commonDialog_, this, modAPICommonDialog::kCentreOnOwner);
  // Only the first chosen name is used, joined to result.folder by plain concatenation.
  if (!result.cancelled && !result.names.isEmpty()) txt_indexfile->setText(result.folder + result.names.constFirst());
}

void frm_main::cmd_updateindexfile_Click() {
  // A second click during an update is ignored. The previous worker may still be finishing after
  // it posted endUpdate, so it is joined before a new one takes its place.
  if (updating_) return;
  if (worker_.joinable()) worker_.join();
  updating_ = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  setInputsEnabled(false);
  // The box texts are saved now: endUpdate names doneListPath_ in its message even if the box has
  // changed.
  sourceFolder_ = txt_sourcefolder->text();
  doneListPath_ = txt_indexfile->text();
  lst_foundfiles->Clear();
  // The worker gets byte-string copies in its capture and never reads the widgets from its thread.
  const std::string source = QFile::encodeName(sourceFolder_).toStdString();
  const std::string doneList = QFile::encodeName(doneListPath_).toStdString();
  // The worker posts to the window; the window joins it before it goes, so
  // nothing is posted to a window that is gone.
  worker_ = std::jthread([this, source, doneList](const std::stop_token& stop) {
    // Each event is queued to the window's thread with copies of its data (the paths vector, row
    // and mark), because the worker goes on after posting.
    const auto post = [this](auto work) { QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection); };
    IndexUpdateEvents events;
    // The events hold post by reference, which is valid because they are used only inside this
    // lambda while runIndexUpdate runs.
    events.found = [&](const std::vector<std::string>& paths) { post([this, paths] { showFound(paths); }); };
    events.marked = [&](int row, RowMark mark) { post([this, row, mark] { showMark(row, mark); }); };
    // The stop token is the one stopUpdate triggers with request_stop.
    const IndexUpdateOutcome outcome = runIndexUpdate(source, doneList, events, stop);
    // The outcome is posted last, after every found and marked event of this run.
    post([this, outcome] { endUpdate(outcome); });
  });
}

// The grid is disabled too, so it cannot be edited while rows are added.
void frm_main::setInputsEnabled(bool enabled) {
  for (QWidget* input : std::initializer_list<QWidget*>{txt_sourcefolder, txt_indexfile, cmd_searchsourcefolder,
                                                        cmd_searchindexfile, cmd_updateindexfile, lst_foundfiles}) {
    input->setEnabled(enabled);
  }
}

void frm_main::showFound(const std::vector<std::string>& paths) {
  // Events that arrive after stopUpdate cleared updating_ are dropped.
  if (!updating_) return;
  lst_foundfiles->setRedraw(false);
  for (const std::string& path : paths) {
    // The cell takes the path whole: AddItem would split it at a tab.
    const int row = lst_foundfiles->AddItem();
    lst_foundfiles->setCellText(row, 0, decodedPath(path));
  }
  lst_foundfiles->setRedraw(true);
  lbl_status->setText(QString::number(lst_foundfiles->ItemCount()));
}

void frm_main::showMark(int row, RowMark mark) {
  if (!updating_) return;
  // Row indices are the worker's and refer to rows added earlier by showFound in the same run.
  // markText's bytes are read as Latin-1.
  lst_foundfiles->setCellText(row, 1, QString::fromLatin1(markText(mark).data(), markText(mark).size()));
}

void frm_main::endUpdate(const IndexUpdateOutcome& outcome) {
  // updating_ is cleared and the inputs and cursor restored before any message, so a box is shown
  // with a normal cursor. A failure and a refusal count can both be reported, failure first.
  // UpdateEnded comes after both.
  if (!updating_) return;
  updating_ = false;
  setInputsEnabled(true);
  QApplication::restoreOverrideCursor();
  if (outcome.failure) {
    dialogs_.MsgBox(this, QString("The index file %1 could not be read or written: %2.\nThe update has stopped.")
                              .arg(doneListPath_, QString::fromLocal8Bit(*outcome.failure)));
  }
  if (outcome.refused > 0) {
    dialogs_.MsgBox(this, QString("%1 file name(s) were not added to the index file because they hold a "
                                  "control character such as a line break, which would make other names count as "
                                  "listed.")
                              .arg(outcome.refused));
  }
  emit UpdateEnded();
}

void frm_main::stopUpdate() {
  // request_stop makes runIndexUpdate end early, and join blocks the window's thread until it
  // returns.
  if (worker_.joinable()) {
    worker_.request_stop();
    worker_.join();
  }
  // endUpdate will not run after this, so the cursor it would restore is restored here. The inputs
  // stay disabled; closeEvent enables them.
  if (updating_) {
    updating_ = false;
    QApplication::restoreOverrideCursor();
  }
}

void frm_main::closeEvent(QCloseEvent* event) {
  // The worker is stopped before the window closes, and the inputs are enabled again because
  // endUpdate will not run for this update.
  stopUpdate();
  setInputsEnabled(true);
  QWidget::closeEvent(event);
}

}  // namespace qm::indexer
