// The manual frame of the run page: a list of recorder files, filled from
// the open dialog or by dropping files on it, converted one after the other
// on the window's thread, and the status list of the run with its menus.
#pragma once

#include <QListWidget>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <array>
#include <memory>

#include "app/services/reports/list_sink.h"

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;

namespace qm::controls {
class UPB;
class b8GradLine;
class cCommonDialog;
}  // namespace qm::controls

namespace qm::pages {

struct PageServices;
class FileInfoPreview;
class frm_mdic_run;

// The file list that takes dropped files: what the drop carries goes to
// RunManualFrame::lst_manuopen_DragDrop.
class DropFileList : public QListWidget {
  Q_OBJECT

 public:
  using QListWidget::QListWidget;

 signals:
  void filesDropped(const QList<QUrl>& urls);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
};

class RunManualFrame : public QWidget {
  Q_OBJECT

 public:
  // Built by `page`, whose hidden holder takes the preview panel; the page
  // receives the status lines of a run and its schedule frame gives the
  // user-defined pattern of the open dialog's last filter.
  RunManualFrame(PageServices& services, frm_mdic_run& page);
  ~RunManualFrame() override;

  // The list the page hands out as its status list.
  services::ListSink& statusList() { return *statusSink_; }
  // A run is converting its files.
  bool running() const { return running_; }

  controls::b8GradLine* lbl_configmanu;
  controls::b8GradLine* lbl_file;
  DropFileList* lst_manuopen;
  QPushButton* cmd_manuopen;
  QLineEdit* txt_manuopen;
  controls::UPB* UPB1;
  QPushButton* cmd_manuconvertstart;
  controls::b8GradLine* lbl_status;
  QListWidget* lst_status;

  // The open dialog's preview panel, kept in the page's hidden holder.
  FileInfoPreview* pBack;

  QMenu* menu_statuslistbox;
  std::array<QAction*, 2> mnu_statuslistbox;  // copy, save
  QMenu* menu_listbox;
  QAction* mnu_lisbox;

  controls::cCommonDialog* ComDlgX;

 public slots:
  void cmd_manuopen_Click();
  void cmd_manuconvertstart_Click();
  // Adds the dropped data files that are not listed yet, in the drop's order.
  void lst_manuopen_DragDrop(const QList<QUrl>& urls);
  void mnu_statuslistbox_Click(int index);
  void mnu_lisbox_Click();
  void ComDlgX_DialogInitialized();
  void ComDlgX_FileChanged(const QString& path);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class RunState;

  void buildControls();
  void buildMenus();
  // Settles unsaved conversion settings first; false on Cancel.
  bool askPendingSettings();
  // The next dialog hosts the preview panel below its own controls, on white.
  void hostPreview();
  void copyStatusLine();
  void saveStatusList();

  PageServices& services_;
  frm_mdic_run& page_;
  std::unique_ptr<services::ListSink> statusSink_;
  QString rememberedFolder_;
  bool running_ = false;
  bool statusMenuShown_ = false;  // already popped up during this press of the left button
};

}  // namespace qm::pages
