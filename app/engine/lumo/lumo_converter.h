// The direct converter of Lumo files (.lds, .lev) into CSV text or a
// worksheet: the Lumo header rows with control channels, the alarm, message,
// control-mode and PV lists, the batch rows, channel heads and the samples of
// an event (one value per channel) or display file (minimum and maximum per
// channel), logarithmic channels on their scale.
#pragma once

#include <cstdint>
#include <string>

#include "app/engine/frame/engine_context.h"

namespace qm::engine {

// Converts `sourcePath` into "<targetPath>.tmp" ([file] targetformat 0) or
// "<targetPath>.xls" (1). 0 on success; 1 when the library cannot open or
// read the file, any read fails (after the rows read before it), the file
// kind has no data table while the samples are asked for, the file is marked
// damaged and `force` is false, or the output refused a cell or a write.
std::int16_t fkt_LumoconvertCSVXLS(EngineContext& engine, const std::string& sourcePath,
                                   const std::string& targetPath, bool force);

}  // namespace qm::engine
