/*
 * Opens each file dialog on a folder of sample recorder files. A queued timer adjusts and grabs
 * the dialog once it is the active modal widget, then cancels it so the blocking Show call
 * returns. whenOpen must be called before ShowOpen or BrowseFolders, because its timer only fires
 * inside the dialog's event loop. openDialogGroup also hosts a preview panel that the dialog's
 * signals clear and fill. The returned pixmap stays null when no QFileDialog is found.
 */
#include "app/controls/tools/gallery_dialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QTreeView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "app/controls/common/waits.h"
#include "app/controls/dialogs/common_dialog.h"
#include "app/controls/dialogs/folder_browser.h"

namespace qm::controls::gallery {
namespace {

constexpr float kSettleSeconds = 0.6f;  // lets the dialog list its folder and paint

// A folder of recorder files as a line's recorders leave them.
QString recorderFolder(const ControlsEnvironment& environment) {
  const QDir root(QString::fromStdString(environment.programFolder));
  const QString folder = root.filePath("recorders/line 3");
  QDir().mkpath(folder + "/archive");
  QDir().mkpath(folder + "/rejected");
  const struct {
    const char* name;
    int bytes;
  } files[] = {{"batch_0412.vds", 48128}, {"batch_0413.vds", 51200}, {"oven_2.vad", 131072},
               {"oven_2.vae", 8192},      {"press_line.vbd", 262144}, {"press_line.VBE", 4096},
               {"climate_7.lds", 90112},  {"qn_station_4.qnd", 20480}, {"notes.txt", 512}};
  // Each file holds the given number of zero bytes so the size column shows varied values; a file
  // that cannot be opened is skipped.
  for (const auto& file : files) {
    QFile out(QDir(folder).filePath(file.name));
    if (out.open(QIODevice::WriteOnly)) out.write(QByteArray(file.bytes, '\0'));
  }
  return folder;
}

// Runs `picture` on the dialog once it is open, keeps what it grabs and
// cancels the dialog.
void whenOpen(QPixmap& grabbed, std::function<void(QFileDialog&)> prepare) {
  // The timer fires once ShowOpen or BrowseFolders has started its modal loop. prepare is captured
  // by value because whenOpen returns before the lambda runs; grabbed is captured by reference, so
  // it must outlive the blocking dialog call.
  QTimer::singleShot(0, [&grabbed, prepare] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    // Without a QFileDialog nothing is prepared or grabbed, and the caller gets a null pixmap.
    if (!dialog) return;
    sub_waitsec(kSettleSeconds);
    prepare(*dialog);
    // The second wait lets the new selection and the resized columns paint before the grab.
    sub_waitsec(kSettleSeconds);
    grabbed = dialog->grab();
    // Rejecting ends the modal loop, so the blocking call in the group function returns.
    dialog->reject();
  });
}

QAbstractItemView* fileView(QFileDialog& dialog) {
  auto* list = dialog.findChild<QAbstractItemView*>("listView");
  // The list view is used while it is visible; otherwise the detail tree holds the entries.
  return list && list->isVisible() ? list : dialog.findChild<QAbstractItemView*>("treeView");
}

void selectEntry(QFileDialog& dialog, const QString& name) {
  QAbstractItemView* view = fileView(dialog);
  if (!view) return;
  // Only the direct rows of the view's root are scanned. If the model has not yet listed the
  // folder, rowCount is 0 and nothing is selected, which the first settle wait guards against.
  for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
    const QModelIndex index = view->model()->index(row, 0, view->rootIndex());
    if (index.data().toString() == name) {
      view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      // The name box keeps its text while it has the focus.
      if (auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit")) edit->setText(name);
    }
  }
}

// Wide enough for every column of the file list.
void widen(QFileDialog& dialog) {
  // Never narrows the dialog: one already wider than 820 keeps its width.
  dialog.resize(std::max(dialog.width(), 820), dialog.height());
  if (auto* details = dialog.findChild<QTreeView*>("treeView")) {
    details->header()->resizeSections(QHeaderView::ResizeToContents);
  }
}

// The page's preview panel: the chosen file's name and what is known of it.
struct PreviewPanel {
  QWidget* widget;
  QLabel* name;
  QTreeWidget* details;
};

PreviewPanel previewPanel(QWidget* page) {
  // The panel starts hidden at 600 × 120 and appears only once the dialog hosts it.
  auto* widget = new QWidget(page);
  widget->resize(600, 120);
  widget->hide();
  auto* layout = new QVBoxLayout(widget);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* name = new QLabel(widget);
  QFont bold = name->font();
  bold.setBold(true);
  name->setFont(bold);
  auto* details = new QTreeWidget(widget);
  details->setColumnCount(2);
  details->setHeaderLabels({"Information", "Value"});
  details->setRootIsDecorated(false);
  details->setColumnWidth(0, 160);
  layout->addWidget(name);
  layout->addWidget(details);
  return {widget, name, details};
}

void showFile(const PreviewPanel& panel, const QString& path) {
  const QFileInfo file(path);
  // A fixed English locale gives grouped sizes and a fixed date format; for example, a size of
  // 131072 shows as 131,072 bytes.
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  panel.name->setText(file.fileName());
  panel.details->clear();
  const auto row = [&](const QString& what, const QString& value) {
    panel.details->addTopLevelItem(new QTreeWidgetItem(QStringList{what, value}));
  };
  // The family row shows the same text for every file.
  row("Recorder family", "Sorrel (display data)");
  row("Size", english.toString(file.size()) + " bytes");
  row("Changed", english.toString(file.lastModified(), "yyyy-MM-dd HH:mm:ss"));
  row("Read", english.toString(file.lastRead(), "yyyy-MM-dd HH:mm:ss"));
}

}  // namespace

QPixmap openDialogGroup(const ControlsEnvironment& environment) {
  QWidget page;
  const PreviewPanel panel = previewPanel(&page);
  cCommonDialog dialog;
  // Hands the panel to the dialog to host; DialogInitialized clears it, and FileChanged fills it
  // from the chosen path.
  dialog.setControlToSetNewParent(panel.widget);
  dialog.setControlAlign(1);
  dialog.setOpenInitialDir(recorderFolder(environment));
  dialog.setOpenDialogTitle("Open recorder files");
  dialog.setOpenFlags(dialog.OpenFlags() | cCommonDialog::kAllowMultiSelect);
  // The filter is pairs of description and patterns separated by |, with the patterns of one pair
  // joined by ;.
  dialog.setOpenFilter("Recorder files (*.vad, *.vbd, *.vds, *.lds, *.qnd)|*.vad;*.vbd;*.vds;*.lds;*.qnd|"
                       "Alle Dateien (*.*)|*.*");
  QObject::connect(&dialog, &cCommonDialog::DialogInitialized, [&] {
    panel.name->clear();
    panel.details->clear();
  });
  QObject::connect(&dialog, &cCommonDialog::FileChanged, [&](const QString& path) { showFile(panel, path); });

  QPixmap grabbed;
  // Runs inside ShowOpen's modal loop: widens the dialog and selects oven_2.vad in the list for
  // the picture.
  whenOpen(grabbed, [](QFileDialog& open) {
    widen(open);
    selectEntry(open, "oven_2.vad");
  });
  dialog.ShowOpen(&page);
  return grabbed;
}

QPixmap folderDialogGroup(const ControlsEnvironment& environment) {
  QWidget page;
  const QString folder = recorderFolder(environment);
  XQBrowseFolders browser;
  browser.setInitialDir(folder);
  browser.setCaption(folder);
  browser.setShowStatus(true);
  browser.setStatusText("Choose the source folder of line 3");
  // OK starts disabled, so the grabbed dialog shows it greyed even with archive selected.
  browser.setEnableOK(false);

  QPixmap grabbed;
  whenOpen(grabbed, [](QFileDialog& browse) {
    widen(browse);
    selectEntry(browse, "archive");
  });
  browser.BrowseFolders(&page);
  return grabbed;
}

}  // namespace qm::controls::gallery
