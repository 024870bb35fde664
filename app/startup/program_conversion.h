// The conversion entry as the running program calls it: the engine bound to
// the reader libraries of the program folder, with reports printed through
// the system's print service, ended cleanly by SIGTERM, SIGINT and SIGHUP,
// one conversion at a time.
#pragma once

#include "app/engine/convert_main.h"

namespace qm::services {
struct ProgramContext;
}

namespace qm::startup {

// The engine, the libraries and the print service are set up at the first
// call, so a start that converts nothing never reaches them.
engine::ConvertMain programConversion(services::ProgramContext& context);

}  // namespace qm::startup
