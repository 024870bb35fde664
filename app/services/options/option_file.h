// The option file (INI sections start, file, userdefined, service): loading
// it into the option settings, saving keys, and the reload handshake between
// the programs that share it. The main program reloads when [file]
// savetoggle is "1" and the service when [file] savetogglesvc is "1"; each
// clears only its own flag.
#pragma once

#include <string>
#include <vector>

namespace qm::services {

struct ProgramContext;

// Loads the option file at startup.optionfilepath and the protection value
// into a fresh record that then replaces context.options whole; writes
// [file] savetoggle = "0" and applies the FDA switch. settingsdirty stays as
// it is: only the conversion settings page clears it.
// A missing file is created; missing keys and empty values take their
// defaults. A bad value is reported (naming the key) and takes its default,
// and the load goes on; a malformed protection value is reported and counts
// as not protected. A file that cannot be read is reported and changes nothing.
void fkt_loadoptionfile(ProgramContext& context);

// Reloads when [file] savetoggle is set; true when it reloaded. A value that
// is not a flag is reported and gives false.
bool fkt_OptionChanged(ProgramContext& context);

// Sets [file] savetoggle and savetogglesvc to "1", the reload signal for a
// running scheduler and the service. Throws std::system_error when a flag
// cannot be written, for the caller's report.
void sub_savetoggle(ProgramContext& context);

struct OptionEntry {
  std::string section;
  std::string key;
  std::string value;
};

// Writes the page's keys in their order, then [file] savetoggle = "1". The
// first failed write is reported as "fkt_saveoption()" and ends the writing;
// false then. The page clears its own unsaved-changes flag on success.
bool fkt_saveoption(ProgramContext& context, const std::vector<OptionEntry>& entries);

}  // namespace qm::services
