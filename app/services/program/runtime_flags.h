// The run-time flags that several parts of the main program share.
#pragma once

#include "app/services/reports/status_page.h"

namespace qm::services {

struct RuntimeFlags {
  bool mainwindowshown = false;
  // The run page is open and shows the status lines.
  bool runpageactive = false;
  // The run page whose window gets the focus and whose list receives the
  // status lines; the page sets it at its load and at its manual start.
  StatusPage* runform = nullptr;
  bool settingsdirty = false;  // the conversion-settings page holds unsaved changes
  bool runpagedirty = false;   // the run page's automatic-mode settings hold unsaved changes
  // The office failed to start or was lost while the main workbook was
  // filled (the fill also marks that as a fault of the target).
  bool excellost = false;
  // The signal that ended the last conversion early, 0 when none did.
  int interruptsignal = 0;
  bool serviceinstalled = false;  // found installed by the main window or the run page
};

}  // namespace qm::services
