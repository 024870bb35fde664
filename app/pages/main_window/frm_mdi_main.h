// The main window: a header with the maker's logo, a toolbar whose buttons
// drop down the program's menus, an explorer bar of page links, the pages
// in the middle and a status bar. It routes every link and menu item to a
// page and ends the program through ExitProgram.
#pragma once

#include <QMdiArea>
#include <QString>
#include <QWidget>
#include <map>
#include <string>

#include "app/controls/common/controls_environment.h"
#include "app/pages/framework/page_forms.h"
#include "app/pages/framework/page_services.h"

class QLabel;
class QMenu;

namespace qm::controls {
class LinkLabel;
class frm_Splash;
class ucToolbar;
}

namespace qm::pages {

class frm_mdi_main : public QWidget {
  Q_OBJECT

 public:
  // `forms` are the pages ShowForm can open.
  frm_mdi_main(PageServices& services, FormTable forms);
  ~frm_mdi_main() override;

  // The load: every step runs on its own, a failing one is skipped. The
  // window stays hidden; the caller shows it.
  void Form_Load();

  // The status text, or the version text with its markers for an empty one;
  // painted at once.
  void SetStatusbar(const QString& text);
  void ShowForm(const std::string& text);
  bool IsServiceInstalled() const;
  // Offers to save the unsaved edits of the run page, then of the
  // conversion settings page, and ends the program (during a manual run
  // after its file in progress); false when the answer was Cancel and the
  // program goes on.
  bool ExitProgram();

  PageForms& pages() { return pageForms_; }

  controls::ucToolbar* ucToolbar1;
  QWidget* pictop;
  QLabel* pic_brumholt;
  QWidget* pic_explorerbar;
  QWidget* Picture1;
  QWidget* picStatus;
  QLabel* lbl_statusbarMain;
  QMdiArea* area;
  // The links of the explorer bar by name, and the labels
  // lbl_isExplorerBar1 by index: the headings and the hidden link texts.
  std::map<std::string, controls::LinkLabel*> links;
  std::map<int, QLabel*> lbl_isExplorerBar1;
  QMenu* mnu_file;
  QMenu* mnu_export;
  QMenu* mnu_option;
  QMenu* mnu_prgoption;
  QMenu* mnu_help;

 public slots:
  // The Exit item: behind the password gate, then ExitProgram.
  void mnu_file_Exit();
  void mnu_help_Help();
  // Pops the button's menu up under it; x, y in the window's pixels.
  void ucToolbar1_ButtonDropDown(std::int32_t button, std::int32_t x, std::int32_t y);

 protected:
  // Closing asks ExitProgram's question before anything is unloaded.
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildHeader();
  void buildExplorerBar();
  void buildMenus();
  void buildToolbar();
  void buildStatusBar();
  QMenu* menu(const char* name, const QString& caption, const std::vector<std::pair<QString, std::string>>& items);
  std::string versionWithMarkers() const;

  PageServices& services_;
  const controls::ControlsEnvironment environment_;
  PageForms pageForms_;
  controls::frm_Splash* splash_ = nullptr;
  QString versionText_;
};

}  // namespace qm::pages
