// One conversion at a time in the whole program. The entry is called from the
// run page, the tray's scan thread and the one-shot form; a call that arrives
// while another runs, through the event pumping of a running conversion on
// the same thread or from another thread, must not run beside it: it would
// share the engine, the option settings and the status list.
#pragma once

#include "app/engine/convert_main.h"

namespace qm::services {
struct ProgramContext;
}

namespace qm::startup {

// `convert` behind a lock. A call made while another holds it is refused at
// once, without waiting (a wait on the window's thread could never end):
// nothing is touched and the source is left as it was, the refusal is
// reported with the source's path, and the outcome is Failed.
engine::ConvertMain oneConversionAtATime(services::ProgramContext& context, engine::ConvertMain convert);

}  // namespace qm::startup
