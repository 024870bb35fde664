// The password prompt: the entry is checked against the settings password's
// digest; a right one unlocks the settings, Close or Escape locks them. Its
// own close command stays off, so only its buttons end it.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qm::services {
struct ProgramContext;
}

namespace qm::controls {
class RestrictTB;
}

namespace qm::pages {

class frm_login : public QDialog {
  Q_OBJECT

 public:
  frm_login(services::ProgramContext& context, QWidget* owner = nullptr);
  // The mask goes before the entry it watches.
  ~frm_login() override;

  // Translates the prompt; a caption that is not empty then replaces the
  // entry's label.
  void load(const QString& caption);

  QLabel* lbl_password;
  QLineEdit* txt_password;
  QLabel* lbl_status;
  QPushButton* cmd_login;
  QPushButton* cmd_close;
  QLabel* Image1;

 public slots:
  void cmd_login_Click();
  // Close and Escape: the settings stay locked.
  void reject() override;

 private:
  services::ProgramContext& context_;
  controls::RestrictTB* mask_;
};

}  // namespace qm::pages
