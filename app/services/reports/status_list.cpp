/*
 * Shows one status line of a conversion in the run page's list and, in debug mode, also appends it
 * with a time stamp to status.log in the program folder. Each stage is marked on a Trap, so a
 * failure is reported with the last step reached and gives false.
 */
#include "app/services/reports/status_list.h"

#include <stdexcept>

#include "app/services/helpers/clock_text.h"
#include "app/services/reports/error_report.h"
#include "app/services/program/program_context.h"
#include "platform/files/append_file.h"

namespace qm::services {
namespace {

void appendStatusLog(ProgramContext& context, const std::string& text) {
  const std::tm when = localCalendar(context.now());
  // Each line is the regional log stamp of the local time now, a blank, the text and CRLF, e.g.
  // "24.05.2024 13:05:09 createfile\r\n".
  const std::string line = logStamp(*context.platformServices.regionalProfile, when) + " " + text + "\r\n";
  // A debug log that cannot be written does not stop the conversion.
  platform::appendWhole(std::filesystem::path(context.program.folder) / "status.log", line);
}

}  // namespace

bool fkt_lststatus(ProgramContext& context, const std::string& text) {
  Trap trap(context, "fkt_lststatus of Modul mod_fkt");
  try {
    trap.step(10);
    // Checked before the page is touched, so an inactive page leaves the window and status.log
    // alone even in debug mode.
    if (!context.runtime.runpageactive) return false;
    StatusPage* page = context.runtime.runform;
    if (!page) throw std::logic_error("the run page is active but not set");
    trap.step(20);
    page->focusWindow();
    trap.step(30);
    if (context.startup.DEBUG) appendStatusLog(context, text);
    trap.step(40);
    ListSink& list = page->lst_status();
    // With 32760 lines the next one is still appended, making 32761; only the call after that sees
    // more than the limit and empties the list first.
    if (list.lineCount() > kStatusListLimit) list.clear();
    trap.step(50);
    list.appendLine(text);
    page->processPendingEvents();
    return true;
  } catch (...) {
    trap.report();
    return false;
  }
}

}  // namespace qm::services
