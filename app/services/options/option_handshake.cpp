/*
 * Implements the reload handshake and key saving on the option file at startup.optionfilepath,
 * each function opening its own clsINI on that path through optionFile. fkt_OptionChanged reads
 * [file] savetoggle and, when it is set, reloads everything through fkt_loadoptionfile, which
 * writes the flag back to "0". sub_savetoggle raises the main program's and the service's flags.
 * fkt_saveoption writes a page's entries and then savetoggle = "1". fkt_OptionChanged and
 * fkt_saveoption report failures through sub_errorlog or the Trap and return false, while
 * sub_savetoggle throws.
 */
#include <system_error>

#include "app/services/ini_registry/cls_ini.h"
#include "app/services/reports/error_report.h"
#include "app/services/options/option_file.h"
#include "app/services/options/option_values.h"
#include "app/services/program/program_context.h"

namespace qm::services {
namespace {

clsINI optionFile(const ProgramContext& context) {
  clsINI ini(context.program);
  ini.setINIFile(context.startup.optionfilepath);
  return ini;
}

// Formats a key for messages, e.g. ("file", "savetoggle") gives "[file] savetoggle".
std::string keyName(const std::string& section, const std::string& key) { return "[" + section + "] " + key; }

}  // namespace

bool fkt_OptionChanged(ProgramContext& context) {
  Trap trap(context, "fkt_OptionChanged of Modul mod_fkt");
  try {
    trap.step(10);
    const clsINI ini = optionFile(context);
    trap.step(20);
    // A missing key reads as "0", so an option file without savetoggle means no reload.
    const auto flag = optionFlag(ini.GetKeyValue("file", "savetoggle", {}, "0"));
    if (!flag) {
      sub_errorlog(context, trap.procedure(), {},
                   {kInvalidValueError, kProgramErrorSource, "[file] savetoggle is not a flag", trap.lastStep()});
      return false;
    }
    trap.step(30);
    if (!*flag) return false;
    fkt_loadoptionfile(context);
    return true;
  } catch (...) {
    trap.report();
    return false;
  }
}

void sub_savetoggle(ProgramContext& context) {
  const clsINI ini = optionFile(context);
  // Stops at the first flag that fails: if savetoggle cannot be written, savetogglesvc is never
  // tried.
  for (const char* key : {"savetoggle", "savetogglesvc"}) {
    if (!ini.CreateKeyValue("file", key, "1")) {
      throw std::system_error(std::make_error_code(std::errc::io_error),
                              keyName("file", key) + " cannot be written to " + ini.INIFile());
    }
  }
}

bool fkt_saveoption(ProgramContext& context, const std::vector<OptionEntry>& entries) {
  Trap trap(context, "fkt_saveoption()");
  try {
    trap.step(10);
    const clsINI ini = optionFile(context);
    trap.step(20);
    // The entries are copied so that savetoggle = "1" can be appended last. It is written only
    // after every page key succeeded, so a failed save leaves the flag as it was.
    std::vector<OptionEntry> all = entries;
    all.push_back({"file", "savetoggle", "1"});
    for (const auto& entry : all) {
      if (!ini.CreateKeyValue(entry.section, entry.key, entry.value)) {
        sub_errorlog(context, trap.procedure(), {},
                     {kProgramError, kProgramErrorSource,
                      keyName(entry.section, entry.key) + " cannot be written to " + ini.INIFile(), trap.lastStep()});
        return false;
      }
    }
    return true;
  } catch (...) {
    trap.report();
    return false;
  }
}

}  // namespace qm::services
