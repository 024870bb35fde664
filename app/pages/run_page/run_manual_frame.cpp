/*
 * Builds the manual frame: its controls are placed in twips converted to pixels for the current
 * screen, the buttons, drop list and text box are wired to slots, and two pop-up menus are built.
 * The constructor also creates the file preview panel inside the page's hidden holder, along with
 * the common dialog. cmd_manuopen_Click lends that panel to the next dialog through hostPreview,
 * and the dialog's signals clear it when the dialog starts and preview each file as the selection
 * changes. An event filter on the viewports of the status list and the preview list opens the
 * menus. While running_ is set, opening files is ignored.
 */
#include "app/pages/run_page/run_manual_frame.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QTreeWidget>

#include "app/controls/dialogs/common_dialog.h"
#include "app/controls/visual/b8_grad_line.h"
#include "app/controls/visual/upb.h"
#include "app/pages/file_preview/file_info_preview.h"
#include "app/pages/framework/caption_bar.h"
#include "app/pages/framework/named_control.h"
#include "app/pages/framework/page_services.h"
#include "app/pages/run_page/frm_mdic_run.h"
#include "app/pages/run_page/status_list_box.h"
#include "app/services/files/cls_apifile.h"
#include "app/services/files/path_tests.h"
#include "app/services/helpers/twips.h"
#include "app/services/program/program_context.h"

namespace qm::pages {
namespace {

constexpr int kFrameWidth = 9600;
constexpr int kFrameHeight = 8400;
constexpr int kBarHeight = 315;
// List column and button column: the list ends at 600 + 6975 = 7575, and the buttons start at
// 7800.
constexpr int kListLeft = 600;
constexpr int kListWidth = 6975;
constexpr int kButtonLeft = 7800;
constexpr int kButtonWidth = 1335;
constexpr int kButtonHeight = 375;

// Explorer style, path and file must exist, read-only hidden, several files,
// the hook that reports the selection.
constexpr std::int32_t kOpenFlags =
    controls::cCommonDialog::kDefaultOpenFlags | controls::cCommonDialog::kAllowMultiSelect;

// Description and pattern pairs separated by '|'. There are four pairs here, and
// cmd_manuopen_Click may append a fifth.
constexpr char kDataFilesFilter[] =
    "Files (*.vse;*.vsd;*.vev;*.vds;*.vad;*.vae;*.vbd;*.vbe;*.qnd;*.qns;*.lev;*.lds)|"
    "*.vse;*.vsd;*.vev;*.vds;*.vad;*.vae;*.vbd;*.vbe;*.qnd;*.qns;*.lev;*.lds|"
    "Display Data File (*.vsd;*.vds;*.vad;*.vbd;*.qnd;*.lds)|*.vsd;*.vds;*.vad;*.vbd;*.qnd;*.lds|"
    "Display Event (*.vse;*.vev;*.vae;*.vbe;*.lev)|*.vse;*.vev;*.vae;*.vbe;*.lev|"
    "Sync. Files (*.qns)|*.qns";

}  // namespace

RunManualFrame::RunManualFrame(PageServices& services, frm_mdic_run& page)
    : QWidget(&page), services_(services), page_(page) {
  setObjectName("fra_manu");
  // Builds lst_status and statusSink_, which statusList() hands out, before anything else uses
  // them.
  buildControls();
  buildMenus();

  // The page's holder keeps the preview panel while no dialog hosts it.
  pBack = new FileInfoPreview(services_.context, services_.readers, page_.fraIExploOption);
  pBack->move(0, 0);
  pBack->DoCheapThings();
  // A line of the preview can be chosen and copied.
  pBack->lst_fileinfo->setSelectionMode(QAbstractItemView::SingleSelection);
  // This frame filters the preview list's mouse presses. The second branch of eventFilter consumes
  // them.
  pBack->lst_fileinfo->viewport()->installEventFilter(this);

  // ComDlgX is a child of this frame. pBack belongs to the page's holder instead, so it lives as
  // long as the page, not the frame.
  ComDlgX = new controls::cCommonDialog(this);
  ComDlgX->setObjectName("ComDlgX");
  connect(ComDlgX, &controls::cCommonDialog::DialogInitialized, this, &RunManualFrame::ComDlgX_DialogInitialized);
  connect(ComDlgX, &controls::cCommonDialog::FileChanged, this, &RunManualFrame::ComDlgX_FileChanged);
}

RunManualFrame::~RunManualFrame() = default;

void RunManualFrame::buildControls() {
  const services::ScreenResolution& screen = services_.context.screen;
  // Nothing is anchored: the controls keep their places when the page grows.
  const auto place = [&](auto* control, int left, int top, int width, int height) {
    control->setParent(this);
    control->setGeometry(qRound(services::fkt_twipstopixelsx(screen, left)),
                         qRound(services::fkt_twipstopixelsy(screen, top)),
                         qRound(services::fkt_twipstopixelsx(screen, width)),
                         qRound(services::fkt_twipstopixelsy(screen, height)));
    return control;
  };
  resize(qRound(services::fkt_twipstopixelsx(screen, kFrameWidth)),
         qRound(services::fkt_twipstopixelsy(screen, kFrameHeight)));

  lbl_configmanu =
      place(captionBar(screen, "lbl_configmanu", "Einzelne Dateien können Sie an dieser Stelle manuell konvertieren"),
            120, 120, 9360, kBarHeight);
  lbl_file = place(captionBar(screen, "lbl_file", "Datei"), kListLeft, 720, kListWidth, kBarHeight);
  // RunState turns drops off for the length of a run and back on afterwards.
  lst_manuopen = place(named(new DropFileList, "lst_manuopen"), kListLeft, 1080, kListWidth, 840);
  lst_manuopen->setAcceptDrops(true);
  lst_manuopen->setDragDropMode(QAbstractItemView::DropOnly);
  cmd_manuopen = place(named(new QPushButton("&Öffnen"), "cmd_manuopen"), kButtonLeft, 1080, kButtonWidth,
                       kButtonHeight);
  txt_manuopen = place(named(new QLineEdit, "txt_manuopen"), kListLeft, 2400, kListWidth, 285);
  // Shows the file being converted; a typed path would not be converted.
  txt_manuopen->setReadOnly(true);
  txt_manuopen->setFrame(false);
  // The read-only box takes the frame's button colour as its background.
  QPalette scrollBarColour = txt_manuopen->palette();
  scrollBarColour.setColor(QPalette::Base, palette().color(QPalette::Button));
  txt_manuopen->setPalette(scrollBarColour);
  // The busy bar stays hidden until RunState shows it for a run.
  UPB1 = place(named(new controls::UPB, "UPB1"), kListLeft, 2760, kListWidth, 255);
  UPB1->setForeColor(controls::OleColor(0x0080FF));
  UPB1->setFollowColor(controls::OleColor(0xFFFFFF));
  UPB1->setBorders(6);
  UPB1->setSpeed(8);
  UPB1->hide();
  cmd_manuconvertstart = place(named(new QPushButton("&Konvertieren"), "cmd_manuconvertstart"), kButtonLeft, 2355,
                               kButtonWidth, kButtonHeight);
  // The button is enabled by a drop that adds a file, or by the textChanged handler below.
  cmd_manuconvertstart->setEnabled(false);
  lbl_status = place(captionBar(screen, "lbl_status", "Status"), kListLeft, 3240, kListWidth, kBarHeight);
  lst_status = place(named(new QListWidget, "lst_status"), kListLeft, 3600, kListWidth, 4545);
  lst_status->viewport()->installEventFilter(this);
  statusSink_ = std::make_unique<StatusListBox>(*lst_status);

  connect(cmd_manuopen, &QPushButton::clicked, this, &RunManualFrame::cmd_manuopen_Click);
  connect(cmd_manuconvertstart, &QPushButton::clicked, this, &RunManualFrame::cmd_manuconvertstart_Click);
  connect(lst_manuopen, &DropFileList::filesDropped, this, &RunManualFrame::lst_manuopen_DragDrop);
  // Any text change enables the button unless a run is on. After a run, clearing the text
  // re-enables it, so cmd_manuconvertstart_Click disables it again after the clear.
  connect(txt_manuopen, &QLineEdit::textChanged, this, [this] { cmd_manuconvertstart->setEnabled(!running_); });
}

void RunManualFrame::buildMenus() {
  // Pop-up menus only: their titles would show nowhere.
  menu_statuslistbox = named(new QMenu(this), "menu_statuslistbox");
  const char* const items[] = {"copy", "save"};
  for (int i = 0; i < 2; ++i) {
    // Index i is what mnu_statuslistbox_Click receives: 0 is copy and 1 is save.
    mnu_statuslistbox[i] = named(menu_statuslistbox->addAction(items[i]), "mnu_statuslistbox", i);
    connect(mnu_statuslistbox[i], &QAction::triggered, this, [this, i] { mnu_statuslistbox_Click(i); });
  }
  menu_listbox = named(new QMenu(this), "menu_listbox");
  mnu_lisbox = named(menu_listbox->addAction("copy"), "mnu_lisbox", 0);
  connect(mnu_lisbox, &QAction::triggered, this, &RunManualFrame::mnu_lisbox_Click);
}

bool RunManualFrame::eventFilter(QObject* watched, QEvent* event) {
  // Only mouse events on the two watched viewports are handled. Everything else goes to the base
  // class.
  const auto* mouse = dynamic_cast<QMouseEvent*>(event);
  if (mouse && watched == lst_status->viewport()) {
    // A right click, or moving the mouse with the left button held.
    if (event->type() == QEvent::MouseButtonPress) {
      // Reset on each press, so a drag with the left button held pops the menu up only once.
      statusMenuShown_ = false;
      if (mouse->button() == Qt::RightButton) menu_statuslistbox->popup(mouse->globalPosition().toPoint());
    } else if (event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton) && !statusMenuShown_) {
      statusMenuShown_ = true;
      menu_statuslistbox->popup(mouse->globalPosition().toPoint());
    }
  } else if (mouse && watched == pBack->lst_fileinfo->viewport() && event->type() == QEvent::MouseButtonPress &&
             (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton)) {
    // The press selects the line under the mouse before the menu offers it.
    if (QTreeWidgetItem* item = pBack->lst_fileinfo->itemAt(mouse->position().toPoint())) {
      pBack->lst_fileinfo->setCurrentItem(item);
    }
    menu_listbox->popup(mouse->globalPosition().toPoint());
    // Consuming the press keeps the tree from handling it. Left and right clicks both end in the
    // copy menu.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void RunManualFrame::cmd_manuopen_Click() {
  if (running_) return;
  try {
    hostPreview();
    // The folder of the last choice is used only while it still exists; otherwise the dialog opens
    // in the configured source path.
    const bool remembered =
        !rememberedFolder_.isEmpty() && services::fkt_pathfileexists(rememberedFolder_.toStdString());
    ComDlgX->setOpenInitialDir(remembered ? rememberedFolder_
                                          : QString::fromStdString(services_.context.options.sourcepath));
    ComDlgX->setOpenFlags(kOpenFlags);
    QString filter = kDataFilesFilter;
    // The user's own pattern, when there is one.
    const QString pattern = page_.txt_filetypuserdef->text();
    // For example, a pattern of *.abc appends "|Userdef. (*.abc)|*.abc".
    if (!pattern.isEmpty()) filter += "|Userdef. (" + pattern + ")|" + pattern;
    ComDlgX->setOpenFilter(filter);
    ComDlgX->setOpenDialogTitle({});
    const QStringList chosen = services_.dialogs.ShowOpen(*ComDlgX, &page_);
    // A cancelled dialog, or an empty first name, leaves the list as it was.
    if (chosen.isEmpty() || chosen.front().isEmpty()) return;
    // Only the first chosen file decides the folder remembered for next time.
    rememberedFolder_ =
        QString::fromStdString(services::Cls_APIFile::GetFilePath(chosen.front().toStdString(), true));
    // A new choice replaces the list, whereas a drop adds to it.
    lst_manuopen->clear();
    lst_manuopen->addItems(chosen);
    // Setting the text fires textChanged, which enables the convert button.
    txt_manuopen->setText(chosen.front());
  } catch (...) {
    // The choice ends without a change and without a message.
  }
}

void RunManualFrame::hostPreview() {
  QPalette white = pBack->lst_fileinfo->palette();
  white.setColor(QPalette::Base, Qt::white);
  pBack->lst_fileinfo->setPalette(white);
  ComDlgX->setControlToSetNewParent(pBack);
  ComDlgX->setControlAlign(1);
}

// Each time the dialog opens, the preview starts out empty.
void RunManualFrame::ComDlgX_DialogInitialized() { pBack->clear(); }

// Previews whichever file the dialog currently has selected.
void RunManualFrame::ComDlgX_FileChanged(const QString& path) { pBack->previewFile(path, true); }

}  // namespace qm::pages
