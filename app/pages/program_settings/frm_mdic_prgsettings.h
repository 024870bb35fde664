// The program settings page: the language of the windows, the password
// protection of the settings and the companion service with its time-out.
#pragma once

#include <QString>
#include <string>

#include "app/pages/framework/page.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;

namespace qm::controls {
class b8GradLine;
class RestrictTB;
}

namespace qm::pages {

class frm_mdic_prgsettings : public Page {
  Q_OBJECT

 public:
  explicit frm_mdic_prgsettings(PageServices& services);

  // Lists the program folder's language files ("*.lng" in any letter case,
  // sorted ignoring case) as the menu's choices; without any the design
  // item "#" stays.
  void ChargeMenu();
  // Writes [file] language and savetoggle; the unsaved-changes flag of the
  // conversion settings stays as it is.
  void fkt_saveoption();
  // Captions and enabled states of the service buttons from the service's
  // installed state and state; true when it is installed.
  bool RefreshServiceButtons();

  QWidget* fra_settings;
  controls::b8GradLine* b8GradLine5;
  controls::b8GradLine* b8GradLine2;
  QLabel* Image3;
  QLabel* Image1;
  QPushButton* cmd_language;
  QCheckBox* cbx_protection;
  QLabel* lbl_password;
  QLineEdit* txt_password;
  QLabel* lbl_oldpassword;
  QPushButton* cmd_saveprotection;
  controls::b8GradLine* b8GradLine1;
  QPushButton* cmd_serviceInstall;
  QPushButton* cmd_serviceStart;
  QLabel* lbl_timeout;
  QLineEdit* txt_timeoutcountsec;
  QLabel* lbl_sec;
  QMenu* MNtranslate;
  QAction* MNtranslateSep;
  QAction* MNtranslateOther;

 public slots:
  void cmd_language_Click();
  // The choice's file becomes the language of this page and of the option file.
  void MNtranslateChoice_Click(const QString& file);
  void MNtranslateOther_Click();
  void cbx_protection_Click();
  // The protection save: new, changed or removed password, each confirmed in
  // the password prompt, then stored. A store that cannot be written is
  // reported and everything returns to what it was before the save.
  void cmd_saveprotection_Click();
  void cmd_serviceInstall_Click();
  // Starts a stopped or stops a running service; both buttons stay disabled
  // until the refresh a second later, the window going on meanwhile.
  void cmd_serviceStart_Click();

 protected:
  void Form_Load() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void txt_password_Change(const QString& text);
  void txt_password_Enter();
  void saveProtection(const std::string& entered);
  // Shows the password prompt; true when it left the settings unlocked.
  bool promptUnlocks(const QString& caption);

  // Writes the time-out as it stands, empty or unchanged too, and the
  // service's reload signal.
  void txt_timeoutcountsec_LostFocus();
  // A failed service operation shows in the status bar.
  void reportService(const char* operation, int result) const;

  controls::RestrictTB* restrict_;
  controls::RestrictTB* restrictTimeout_;
  QTimer* serviceRefresh_;
  bool serviceInstalled_ = false;
  int serviceState_ = 0;  // the last state read, 0 when the query failed
};

}  // namespace qm::pages
