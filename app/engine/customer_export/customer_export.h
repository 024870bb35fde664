// The customer text export (output kind 3): the samples of a Vel, Sorrel,
// Teal or QN file as plain lines for a customer's import, one per selected
// channel and sample: tag, date and time, value (or minimum and maximum).
#pragma once

#include <cstdint>
#include <string>

#include "app/engine/frame/engine_context.h"

namespace qm::engine {

// Writes "<targetBase>.tmp" anew (never over an existing file), UTF-8 lines
// ended by CR LF, honouring [userdefined] Channels, the time window and the
// list separator, and prints it on printer 1 when [file] printfile says so.
// 0 after a complete output; 1 after any error (the output cannot be made
// or written, an unsupported file or kind, a read that fails, a date that
// does not read), reported once, with the lines written before it kept. An
// empty selection or a window no sample meets gives an empty file and 0.
// `force` is unused.
std::int16_t fkt_convertMeridane(EngineContext& engine, const std::string& sourcePath, const std::string& targetBase,
                                 bool force);

}  // namespace qm::engine
