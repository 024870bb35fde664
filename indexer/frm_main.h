// The window of the index program: the source folder and the done-list
// file, and UPDATE, which lists the data files of the folder in the grid and
// appends the names the done-list lacks.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <string>
#include <thread>

#include "app/controls/dialogs/folder_browser.h"
#include "app/services/ini_registry/cls_ini.h"
#include "indexer/catalyn_dialogs.h"
#include "indexer/grid/list_grid.h"
#include "indexer/index_update.h"
#include "indexer/mod_api_common_dialog.h"
#include "platform/process/program_location.h"

namespace qm::indexer {

class frm_main : public QWidget {
  Q_OBJECT

 public:
  // Builds the window and loads it; `program` is where the option file and
  // the done-list lie.
  frm_main(platform::ProgramLocation program, CatalynDialogs& dialogs, QWidget* parent = nullptr);
  // Stops a running UPDATE between two files.
  ~frm_main() override;

  void Form_Load();
  void cmd_searchsourcefolder_Click();
  void cmd_searchindexfile_Click();
  // Starts UPDATE; the window stays responsive and its inputs disabled until
  // UpdateEnded.
  void cmd_updateindexfile_Click();
  bool updating() const { return updating_; }

 signals:
  void UpdateEnded();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void sub_initgrid();
  void placeControls();
  void setInputsEnabled(bool enabled);
  void showFound(const std::vector<std::string>& paths);
  void showMark(int row, RowMark mark);
  void endUpdate(const IndexUpdateOutcome& outcome);
  void stopUpdate();

  platform::ProgramLocation program_;
  CatalynDialogs& dialogs_;
  services::clsINI ini_;
  modAPICommonDialog commonDialog_;
  controls::XQBrowseFolders* XQBrowseFolders1 = nullptr;

  QLabel* lbl_sourcefolder = nullptr;
  QLineEdit* txt_sourcefolder = nullptr;
  QPushButton* cmd_searchsourcefolder = nullptr;
  QLabel* lbl_indexfile = nullptr;
  QLineEdit* txt_indexfile = nullptr;
  QPushButton* cmd_searchindexfile = nullptr;
  QPushButton* cmd_updateindexfile = nullptr;
  QLabel* lbl_status = nullptr;
  ListGrid* lst_foundfiles = nullptr;

  // The texts of the two boxes at the last UPDATE.
  QString sourceFolder_;
  QString doneListPath_;
  bool updating_ = false;
  std::jthread worker_;
};

}  // namespace qm::indexer
