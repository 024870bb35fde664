// What this user's killed runs left in the folders they worked in, taken
// away before a run starts on a file.
#pragma once

#include <string>

namespace qm::services {

struct ProgramContext;

// Where this process keeps no record (none could be kept, or a line could
// not be written), one line says so and why under `procedure`: once, and
// not while the end of error.log still holds it.
void tellUnrecorded(ProgramContext& context, const std::string& procedure);

// Takes away what the records of this user's ended runs list; a recording
// whose name another file took meanwhile gets the next free numbered name,
// reported in one line under `procedure`; a record that cannot be read
// whole is set aside, said in one line. First tellUnrecorded.
void takeAwayEndedRuns(ProgramContext& context, const std::string& procedure);

}  // namespace qm::services
