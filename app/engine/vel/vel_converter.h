// The direct converter of Vel files (.vev, .vds) into CSV text or a
// worksheet: the Vel header rows, alarm, message and batch sections, channel
// heads and the samples of an event (one value per channel) or display file
// (minimum and maximum per channel), extended files with every channel of
// their table.
#pragma once

#include <cstdint>
#include <string>

#include "app/engine/frame/engine_context.h"

namespace qm::engine {

// Converts `sourcePath` into "<targetPath>.tmp" ([file] targetformat 0) or
// "<targetPath>.xls" (1). 0 on success; 1 when the header cannot be read,
// any later read fails (after the rows read before it), the file is marked
// damaged and `force` is false, or the output refused a cell or a write.
std::int16_t fkt_VelconvertCSVXLS(EngineContext& engine, const std::string& sourcePath,
                                  const std::string& targetPath, bool force);

}  // namespace qm::engine
