/*
 * Adds or removes the program's entry under the Run key of the context's registry, named by the
 * program file's name without ".exe". Adding writes the quoted path, so folder "/opt/qm" and file
 * "qm.exe" give "\"/opt/qm/qm.exe\"" under the name "qm".
 */
#include "app/services/program/autostart_entry.h"

#include "app/services/reports/error_report.h"
#include "app/services/program/program_context.h"
#include "app/services/program/program_name.h"

namespace qm::services {
namespace {

constexpr std::uint32_t kLocalMachine = 0x80000002;
constexpr char kRunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

}  // namespace

void fkt_reg_autostart(ProgramContext& context, bool add) {
  Trap trap(context, "fkt_reg_autostart()");
  // Any exception from the stages ends in the trap's report instead of going on to the caller.
  try {
    trap.step(10);
    const std::string name = fkt_exename(context.program, false);
    if (add) {
      trap.step(20);
      const std::string command = "\"" + context.program.folder + "/" + context.program.fileName + "\"";
      context.registry.fkt_regsetstring(std::string("HKEY_LOCAL_MACHINE\\") + kRunKey, name, command);
    } else {
      trap.step(30);
      context.registry.sub_regdeletevalue(kLocalMachine, kRunKey, name);
    }
  } catch (...) {
    trap.report();
  }
}

}  // namespace qm::services
