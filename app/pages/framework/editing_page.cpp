/*
 * Runs the save and reload sequences that editing pages share. The save marks its progress on a
 * Trap with numbered steps and hands any caught exception to its report. The reload lets pending
 * events run between steps so that each status text is painted.
 */
#include <QCoreApplication>

#include "app/pages/framework/hourglass.h"
#include "app/pages/framework/page.h"
#include "app/services/options/option_file.h"
#include "app/services/reports/error_report.h"

namespace qm::pages {

void EditingPage::saveBehindPassword(const char* procedure, const std::function<void()>& beforeWrite) {
  services::ProgramContext& context = services_.context;
  services::Trap trap(context, procedure);
  try {
    trap.step(10);
    // An empty password skips the prompt; otherwise options that stay locked after it cancel the
    // save.
    if (!context.options.settingspassword.empty()) {
      services_.passwordPrompt.show({});
      if (!context.options.settingsunlocked) {
        sub_optioncancel();
        return;
      }
    }
    trap.step(20);
    const Hourglass hourglass;
    beforeWrite();
    trap.step(30);
    setStatus("save data...");
    fkt_saveoption();
    trap.step(40);
    // After the write, the page reloads itself from the file just written.
    sub_optioncancel();
    trap.step(50);
    services::sub_savetoggle(context);
    trap.step(60);
    setStatus({});
  } catch (...) {
    trap.report();
  }
}

void EditingPage::reloadFromOptionFile() {
  const Hourglass hourglass;
  setStatus("reload data...");
  QCoreApplication::processEvents();
  services::fkt_loadoptionfile(services_.context);
  setStatus("load to screen...");
  QCoreApplication::processEvents();
  fkt_loadoptionfileInForm();
  setStatus("check path settings...");
  QCoreApplication::processEvents();
  sub_checkallpath();
  setStatus({});
}

}  // namespace qm::pages
