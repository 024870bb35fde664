// The run page's questions and checks: unsaved edits when the page goes or
// the automatic operation starts, the folders the settings name, and the
// hand-over to the automatic operation.
#include <QCoreApplication>
#include <QLabel>

#include "app/pages/framework/settings_paths.h"
#include "app/pages/run_page/frm_mdic_run.h"
#include "app/services/files/path_tests.h"
#include "app/services/languages/language_file.h"
#include "app/services/program/program_context.h"

namespace qm::pages {

void frm_mdic_run::sub_checkallpath() {
  if (!settingsPathsExist(services_.context.options)) {
    services_.prompter.MsgBox(services::fkt_translatemsg(services_.context, "CheckSettings"), vbOKOnly, "");
  }
  QCoreApplication::processEvents();
}

void frm_mdic_run::AskSaveChanges() {
  services::RuntimeFlags& runtime = services_.context.runtime;
  if (!runtime.settingsdirty && !runtime.runpagedirty) return;
  const int answer = services_.prompter.MsgBox(services::fkt_translatemsg(services_.context, "SaveChanges"),
                                               vbYesNoCancel | vbQuestion, "");
  if (answer == vbYes) {
    if (runtime.runpagedirty) {
      for (EditingPage* page : loadedEditingPages("frm_mdic_run")) page->sub_optionSave();
    }
    // Read after this page's save, which saves the settings page's edits
    // first when there are any.
    if (runtime.settingsdirty) {
      for (EditingPage* page : loadedEditingPages("frm_mdic_settings")) page->sub_optionSave();
    }
  }
  if (answer == vbNo) runtime.runpagedirty = false;
}

void frm_mdic_run::cmd_startauto_Click() {
  services::ProgramContext& context = services_.context;
  services::RuntimeFlags& runtime = context.runtime;
  const bool runpagedirty = runtime.runpagedirty;
  const bool settingsdirty = runtime.settingsdirty;
  if (runpagedirty || settingsdirty) {
    const int answer =
        services_.prompter.MsgBox(services::fkt_translatemsg(context, "SaveChanges"), vbYesNoCancel | vbQuestion, "");
    if (answer == vbCancel) return;
    if (answer == vbYes) {
      if (runpagedirty) {
        for (EditingPage* page : loadedEditingPages("frm_mdic_run")) page->sub_optionSave();
      }
      // This page's save has saved the settings page already when it could.
      if (settingsdirty && runtime.settingsdirty) {
        for (EditingPage* page : loadedEditingPages("frm_mdic_settings")) page->sub_optionSave();
      }
    }
    if (answer == vbNo) {
      if (runpagedirty) {
        for (EditingPage* page : loadedEditingPages("frm_mdic_run")) page->sub_optioncancel();
      }
      if (settingsdirty) {
        for (EditingPage* page : loadedEditingPages("frm_mdic_settings")) page->sub_optioncancel();
      }
    }
  }
  runtime.settingsdirty = false;
  if (!services::fkt_pathfileexists(context.options.sourcepath)) {
    const std::string missing = lbl_error2->text().toStdString();
    services_.prompter.MsgBox(missing, vbOKOnly | vbCritical, "");
    lst_status().appendLine(missing);
    return;
  }
  context.options.settingsunlocked = false;
  runtime.runpageactive = false;
  QCoreApplication::processEvents();
  if (services_.startAutomaticOperation) services_.startAutomaticOperation();
}

}  // namespace qm::pages
