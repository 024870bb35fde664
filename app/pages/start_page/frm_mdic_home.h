// The start page: what the program converts, its version and maker, and a
// red banner while a configured folder or template is missing.
#pragma once

#include "app/pages/framework/page.h"

class QLabel;

namespace qm::controls {
class b8GradLine;
class b8Line;
}

namespace qm::pages {

class frm_mdic_home : public Page {
  Q_OBJECT

 public:
  explicit frm_mdic_home(PageServices& services);

  // Shows the banner unless every folder and template the options name is
  // there; a folder pattern holding "$" counts as there.
  void sub_checkallpath();

  QWidget* fra_home;
  controls::b8GradLine* lbl_appname;
  QLabel* lbl_convertindex0;
  QLabel* lbl_convertindex1;
  controls::b8Line* b8Line1;
  controls::b8Line* b8Line8;
  controls::b8GradLine* lbl_patherrors;
  QLabel* lblDescription;
  QLabel* lblVersion0;
  QLabel* lblcopyright;

 protected:
  void Form_Load() override;
};

}  // namespace qm::pages
