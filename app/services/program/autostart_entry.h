// The entry that starts the program when the user logs in.
#pragma once

namespace qm::services {

struct ProgramContext;

// Adds the entry (named after the program, holding its quoted full path) or
// removes it. A store that cannot be written is not reported; a failure of
// the procedure itself is, as "fkt_reg_autostart()".
void fkt_reg_autostart(ProgramContext& context, bool add);

}  // namespace qm::services
