// The information page: the version, the maker's support contacts, and the
// help file, the maker's web site, a mail to support and the error log
// opened with the desktop's programs.
#pragma once

#include "app/pages/framework/page.h"

class QLabel;
class QPushButton;

namespace qm::controls {
class b8GradLine;
class b8Line;
}

namespace qm::pages {

class frm_mdic_info : public Page {
  Q_OBJECT

 public:
  explicit frm_mdic_info(PageServices& services);

  QWidget* fra_help;
  controls::b8GradLine* b8GradLine6;
  controls::b8Line* b8Line7;
  QLabel* lblVersion1;
  QLabel* lbl_support;
  QLabel* lbl_supportemail;
  QLabel* lbl_internet;
  QPushButton* cmd_helpfile;
  QPushButton* cmd_viewerrorfile;

 public slots:
  // Opens the caption when it is a web address (http or https); anything
  // else a language file put there is refused and reported.
  void lbl_internet_Click();
  // Opens a new mail to the caption when it is one mail address.
  void lbl_supportemail_Click();
  void cmd_helpfile_Click();
  // Opens error.log with the desktop's program for text, created empty first
  // when there is none yet.
  void cmd_viewerrorfile_Click();

 protected:
  void Form_Load() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void open(const std::string& target) const;
  void refuse(const char* procedure, const QString& caption, const char* what) const;
};

}  // namespace qm::pages
