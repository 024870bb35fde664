// The main program's entries in the system log: its ordinary entries only
// when the service started it, two information entries in every mode.
#pragma once

#include <cstdint>
#include <string>

#include "app/services/program/program_context.h"

namespace qm::services {

// WriteLog (text, type) when the program was started by the service, else nothing.
void sub_eventlog(ProgramContext& context, const std::string& text, std::int32_t type);

// "Quillmark started via commands (Service:True)" (or False), written in every mode.
void writeStartedViaCommands(ProgramContext& context);
// "Quillmark scan folder", written in every mode at each scheduled scan.
void writeScanFolder(ProgramContext& context);

}  // namespace qm::services
