// The program's own file name, which names its option file and its log entries.
#pragma once

#include <string>

#include "platform/process/program_location.h"

namespace qm::services {

// The program file's name as spelled on disk; without the flag a trailing
// ".exe" (in any letter case) is dropped when present.
std::string fkt_exename(const platform::ProgramLocation& program, bool withExtension);

}  // namespace qm::services
