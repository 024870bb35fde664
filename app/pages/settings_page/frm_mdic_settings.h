// The conversion settings page: every conversion key of the option file in
// four views, the controls themselves holding the pending edit. A load
// copies the loaded options into the controls, a save writes the controls
// into the option file and reloads both.
#pragma once

#include <QString>
#include <array>
#include <vector>

#include "app/pages/framework/page.h"
#include "app/pages/settings_page/settings_binding.h"
#include "app/services/options/option_file.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace qm::controls {
class RestrictTB;
class XQBrowseFolders;
class b8GradLine;
class cCommonDialog;
class ucToolbar;
}  // namespace qm::controls

namespace qm::pages {

class FileInfoPreview;

class frm_mdic_settings : public EditingPage {
  Q_OBJECT

 public:
  explicit frm_mdic_settings(PageServices& services);
  ~frm_mdic_settings() override;

  // Password gate, save, reload, reload signal.
  void sub_optionSave() override;
  // Drops the edits: reloads the option file and shows it.
  void sub_optioncancel() override;
  // The loaded options into the controls, in the binding table's order,
  // then the FDA locks; the unsaved flag ends clear.
  void fkt_loadoptionfileInForm() override;
  // The controls into the option file, in the save order.
  void fkt_saveoption() override;
  // The entries fkt_saveoption writes, in their order.
  std::vector<services::OptionEntry> optionEntries() const;
  // Red marks on the folder and template fields that name nothing.
  void sub_checkallpath() override;
  // Asks to save unsaved edits when the page goes.
  void AskSaveChanges();

  // Appends the token to the text box that last opened the element menu.
  void set_editbox(const QString& token);
  void set_channelbox(const QString& token);
  // Inserts at the text cursor of txt_printpage.
  void set_printpage(const QString& text);

  // The views and the hidden holder.
  QWidget* fra_properties;
  QWidget* fra_optionfile;
  QWidget* fra_option;
  QWidget* fra_more;
  QWidget* fraIExploOption;
  controls::ucToolbar* ucToolbar1;

  // fra_properties
  controls::b8GradLine* b8GradLine1;
  QLabel* lbl_sourcepath;
  QLineEdit* txt_sourcepath;
  QPushButton* cmd_sourcepath;
  QLabel* lbl_targetpath;
  QLineEdit* txt_targetpath;
  QPushButton* cmd_targetpath;
  QPushButton* cmd_targetpathelements;
  QLabel* lbl_targetpathsourcefile;
  QLineEdit* txt_targetpathsourcefile;
  QPushButton* cmd_targetpathsourcefile;
  QPushButton* cmd_targetpathsourcefileelements;
  QWidget* pic_noconversion;
  controls::b8GradLine* b8GradLine2;
  std::array<QRadioButton*, 2> opt_noconversion;
  QWidget* pic_binfilemodus;
  controls::b8GradLine* b8GradLine3;
  std::array<QRadioButton*, 3> opt_binfilemodus;

  // fra_optionfile
  controls::b8GradLine* b8GradLine4;
  QLabel* lbl_targetname;
  QComboBox* cmb_targetname;
  QLabel* lbl_targetnameformat;
  QLineEdit* txt_targetname;
  QPushButton* cmd_targetnamemenu;
  QCheckBox* cbx_sourcenamesametarget;
  QWidget* frapic_conversion;
  QLabel* lbl_fileextension;
  QLineEdit* txt_fileextension;
  controls::b8GradLine* b8GradLine5;
  QLabel* lbl_targetformat;
  QComboBox* cmb_targetformat;
  QLabel* lbl_excelsourcefile;
  QLineEdit* txt_excelsourcefile;
  QPushButton* cmd_excelsourcefile;
  QCheckBox* cbx_runexcelmakro;
  controls::b8GradLine* b8GradLine6;
  QCheckBox* cbx_measurementsinclusive;
  QWidget* frapic_measurementsinclusive;
  controls::b8GradLine* lbl_rowcolsample;
  QLabel* lbl_row;
  QLineEdit* txt_row;
  QLabel* lbl_col;
  QLineEdit* txt_col;
  controls::b8GradLine* lbl_channels;
  QLineEdit* txt_channels;
  std::array<QPushButton*, 4> cmd_channels;  // cmd_channels1 ... cmd_channels4
  controls::b8GradLine* b8GradLine7;
  QCheckBox* cbx_timeselect;
  QLabel* lbl_timestart;
  QLineEdit* txt_timestart;
  QLabel* lbl_timestop;
  QLineEdit* txt_timestop;

  // fra_option
  QWidget* frapic_insertoption;
  controls::b8GradLine* b8GradLine8;
  QCheckBox* cbx_alarminclusive;
  QCheckBox* cbx_messageinclusive;
  QCheckBox* cbx_operatinloginclusive;
  QCheckBox* cbx_signatureinclusive;
  QCheckBox* cbx_scaleinfoinclusive;
  QCheckBox* cbx_ctrleventinclusive;
  QCheckBox* cbx_pveventinclusive;
  QCheckBox* cbx_excelsourcefileAlarm;
  QLineEdit* txt_excelsourcefilealarm;
  QPushButton* cmd_excelsourcefilealarm;
  QLabel* lbl_suffix;
  QLineEdit* txt_almlsuffix;

  // fra_more
  QWidget* frapic_userdef;
  controls::b8GradLine* b8GradLine9;
  std::array<QLabel*, 4> lbl_userdef;
  QLineEdit* txt_userdef1;
  QLineEdit* txt_userdef2;
  QLineEdit* txt_userdef3;
  QLineEdit* txt_userdef4;
  QWidget* frapic_printer;
  controls::b8GradLine* b8GradLine10;
  QCheckBox* cbx_printfile;
  QCheckBox* cbx_printfile2;
  std::array<QLabel*, 2> lbl_selectprinter;
  std::array<QComboBox*, 2> cmb_printer;
  QLabel* lbl_printerorientation;
  std::array<QRadioButton*, 2> opt_printerorientation;
  QCheckBox* cbx_delreportfile;
  QLabel* img_atention;
  QLabel* lbl_printpage;
  QLineEdit* txt_printpage;
  QPushButton* cmd_printpageaddpipe;

  // fraIExploOption
  FileInfoPreview* pBack;
  std::array<QLabel*, 4> lbl_cmd_targetformat;
  std::array<QLabel*, 2> lbl_cmb_targetname;
  QLabel* lbl_error1;
  QLabel* lbl_optionSave;
  QLabel* lbl_optioncancel;

  // The pop-up menus: elements (token in each action's data), channels.
  QMenu* mnu_elem;
  std::array<QMenu*, 4> mnu_channels;

  controls::cCommonDialog* ComDlgX;
  controls::XQBrowseFolders* XQBrowseFolders1;

 public slots:
  void ucToolbar1_ButtonClick(std::int32_t button);
  void cmd_sourcepath_Click();
  void cmd_targetpath_Click();
  void cmd_targetpathsourcefile_Click();
  void cmd_excelsourcefile_Click();
  void cmd_excelsourcefilealarm_Click();
  void cmd_printpageaddpipe_Click();
  // Shows the element menu for the text box of that name.
  void showElementMenu(const QString& textBox);
  void ComDlgX_DialogInitialized();
  void ComDlgX_FileChanged(const QString& path);

 protected:
  void Form_Load() override;
  int framesTop() const override;
  void closeEvent(QCloseEvent* event) override;
  // The toolbar spans the page's width above the frames.
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildProperties();
  void buildOptionFile();
  void buildOption();
  void buildMore();
  void buildHolder();
  void buildMenus();
  void buildToolbar();
  void connectRules();

  // The rules that follow each edit.
  void markChanged();
  void targetformat_Rule(int index);
  void targetname_Rule(int index);
  void noconversion_Rule(int index);
  void binfilemodus_Rule(int index);
  void measurementsinclusive_Rule();
  void timeselect_Rule();
  void excelsourcefileAlarm_Rule();
  void delreportfile_Rule();
  void printfile_Rule();
  void folderField_Check(QLineEdit* field);
  void chooseFolder(QLineEdit* field);
  void chooseTemplate(QLineEdit* field);
  void sameFolderMessage();

  std::vector<SettingsBinding> bindings_;
  controls::RestrictTB* restrict_;
  QString elementBox_;  // the text box that last opened the element menu
  bool loading_ = false;
};

}  // namespace qm::pages
