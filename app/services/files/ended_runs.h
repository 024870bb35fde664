// What this user's killed runs left in the folders they worked in, taken
// away before a run starts on a file.
#pragma once

#include <string>

namespace qm::services {

struct ProgramContext;

// Takes away what the records of this user's ended runs list; a recording
// whose name another file took meanwhile gets the next free numbered name,
// reported in one line under `procedure`. Where this process keeps no
// record, one line says so and why, once, and not while the end of
// error.log still holds it.
void takeAwayEndedRuns(ProgramContext& context, const std::string& procedure);

}  // namespace qm::services
