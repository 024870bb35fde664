// The protection save of the program settings page.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "app/pages/program_settings/frm_mdic_prgsettings.h"
#include "app/services/options/settings_protection.h"
#include "app/services/program/program_context.h"
#include "app/services/reports/error_report.h"

namespace qm::pages {
namespace {

constexpr char kProcedure[] = "cmd_saveprotection_Click of Formular frm_mdic_prgsettings";

// What a save that cannot store goes back to.
struct ProtectionBefore {
  std::string settingspassword;
  std::string protectionflag;
  bool settingsunlocked = false;
};

}  // namespace

void frm_mdic_prgsettings::cmd_saveprotection_Click() {
  const std::string entered = txt_password->text().toStdString();
  // The typed password never stays in the box, whatever the save's end.
  txt_password->clear();
  saveProtection(entered);
}

void frm_mdic_prgsettings::saveProtection(const std::string& entered) {
  services::OptionFileSettings& options = services_.context.options;
  const ProtectionBefore before{options.settingspassword, options.protectionflag, options.settingsunlocked};
  try {
    if (!before.settingspassword.empty() && services_.passwordEdited && cbx_protection->isChecked()) {
      // A new password for the set one: the current one first, then the new one again.
      if (!promptUnlocks(lbl_oldpassword->text())) return;
      options.settingspassword = services::passwordDigest(entered);
      if (!promptUnlocks(lbl_password->text())) {
        options.settingspassword = before.settingspassword;
        return;
      }
    } else if (!before.settingspassword.empty() && !cbx_protection->isChecked()) {
      // Removal, confirmed with the current password.
      if (!promptUnlocks({})) {
        cbx_protection->setChecked(true);
        options.settingspassword = before.settingspassword;
        return;
      }
      options.settingspassword.clear();
      options.protectionflag = "0";
      enableMainWindowClose(true);
    } else if (before.settingspassword.empty() && cbx_protection->isChecked()) {
      // A first password, typed again in the prompt.
      options.settingspassword = services::passwordDigest(entered);
      if (!promptUnlocks({})) {
        options.settingspassword = before.settingspassword;
        cbx_protection->setChecked(false);
        return;
      }
      enableMainWindowClose(false);
      cbx_protection->setChecked(true);
    }

    const bool protectionOn = cbx_protection->isChecked();
    if (services::sub_saveprotection(services_.context, options.settingspassword, protectionOn)) {
      options.protectionflag = protectionOn ? "1" : "0";
      options.settingsunlocked = false;
    } else {
      // Nothing was stored: the program keeps the protection it has, and says so.
      options.settingspassword = before.settingspassword;
      options.protectionflag = before.protectionflag;
      options.settingsunlocked = before.settingsunlocked;
      cbx_protection->setChecked(!before.settingspassword.empty());
      enableMainWindowClose(before.settingspassword.empty());
      services::sub_errorlog(services_.context, kProcedure, "",
                             {services::kProgramError, services::kProgramErrorSource,
                              "The protection could not be stored; it stays as it was.", 0});
    }
  } catch (...) {
    services::sub_errorlog(services_.context, kProcedure, "", services::currentError(0));
  }
}

}  // namespace qm::pages
