/*
 * Shows frm_login modally over the active window; `exec` blocks until the dialog ends.
 */
#include "app/pages/password/login_prompt.h"

#include <QApplication>

#include "app/pages/password/frm_login.h"

namespace qm::pages {

void LoginPrompt::show(const std::string& caption) {
  frm_login prompt(context_, QApplication::activeWindow());
  prompt.load(QString::fromStdString(caption));
  prompt.exec();
}

}  // namespace qm::pages
