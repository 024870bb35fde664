// The run page: files converted by hand in one view, the schedule of the
// automatic operation and its start in the other. The page is also where
// every conversion of the program writes its status lines while it is open.
#pragma once

#include <QString>
#include <array>
#include <memory>

#include "app/pages/framework/page.h"
#include "app/services/reports/status_page.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qm::controls {
class b8GradLine;
class b8Line;
class ucToolbar;
}  // namespace qm::controls

namespace qm::pages {

class RunManualFrame;

class frm_mdic_run : public EditingPage, public services::StatusPage {
  Q_OBJECT

 public:
  explicit frm_mdic_run(PageServices& services);
  ~frm_mdic_run() override;

  // Toolbar button 5 stays disabled while the service is installed.
  void ShowFrame(const QString& name) override;
  // Password gate, the settings page's edits first, save, reload, reload
  // signal.
  void sub_optionSave() override;
  // Drops this page's edits: reloads the option file and this page's
  // controls; the settings page keeps its own.
  void sub_optioncancel() override;
  // The loaded [start] values into the controls; the unsaved flag ends
  // clear.
  void fkt_loadoptionfileInForm() override;
  // The controls into [start], the login entry after autostart.
  void fkt_saveoption() override;
  // Warns when the loaded settings name folders or templates that are gone.
  void sub_checkallpath() override;
  // Asks to save unsaved edits when the page goes.
  void AskSaveChanges();

  // The status list while the page is open. Calls from another thread than
  // the window's are ignored.
  void focusWindow() override;
  services::ListSink& lst_status() override;
  void processPendingEvents() override;

  // The views and the hidden holder of texts.
  RunManualFrame* fra_manu;
  QWidget* fra_auto;
  QWidget* fraIExploOption;
  controls::ucToolbar* ucToolbar1;

  // fra_auto
  controls::b8GradLine* lbl_configauto;
  QLabel* lbl_interval;
  QComboBox* cmb_optionautosheduler;
  controls::b8Line* b8Line3;
  QLabel* lbl_weekday;
  QComboBox* cmb_optionautoshedulerday;
  QLabel* lbl_hour;
  QLineEdit* txt_optionautoshedulerhour;
  QLabel* lbl_optionautoshedulerminute;
  QLineEdit* txt_optionautoshedulerminute;
  QLabel* lbl_filetyp;
  QComboBox* cmb_filetyp;
  QLabel* lbl_filetypeuserdef;
  QLineEdit* txt_filetypuserdef;
  QCheckBox* cbx_autostartwindows;
  QPushButton* cmd_startauto;
  QLabel* Image6;

  // fraIExploOption: the texts code puts into the lists and the toolbar.
  std::array<QLabel*, 8> lbl_cmd_optionautosheduler;
  std::array<QLabel*, 7> lbl_cmd_optionautoshedulerday;
  std::array<QLabel*, 4> lbl_cmb_filetyp;
  QLabel* lbl_optionSave;
  QLabel* lbl_optioncancel;
  QLabel* lbl_optionstart;
  QLabel* lbl_error2;

 public slots:
  void ucToolbar1_ButtonClick(std::int32_t button);
  // Saves or drops unsaved edits as asked, then hands over to the automatic
  // operation when the source folder is there.
  void cmd_startauto_Click();

 protected:
  void Form_Load() override;
  int framesTop() const override;
  void closeEvent(QCloseEvent* event) override;
  // The toolbar spans the page's width above the frames.
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildAuto();
  void buildHolder();
  void buildManual();
  void buildToolbar();
  void connectRules();

  // The rules that follow each edit.
  void markChanged();
  void sheduler_Rule(int mode);
  void filetyp_Rule(int kind);
  void hour_Change();
  void minute_Change();

  bool onWindowThread() const;
};

}  // namespace qm::pages
