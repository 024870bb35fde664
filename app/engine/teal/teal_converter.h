// The direct converter of Teal files (.vbd, .vbe) into CSV text or a
// worksheet: the header rows with the operation-log count and, on request,
// the signatures, 14-column alarm rows, the message section, 14 batch rows,
// channel heads and the samples of an event (one value per channel) or
// display file (minimum and maximum per channel).
#pragma once

#include <cstdint>
#include <string>

#include "app/engine/frame/engine_context.h"

namespace qm::engine {

// Converts `sourcePath` into "<targetPath>.tmp" ([file] targetformat 0) or
// "<targetPath>.xls" (1). 0 on success; 1 when the library cannot open or
// read the file, any read fails (after the rows read before it), the file
// kind has no data table while the samples are asked for, the file is marked
// damaged and `force` is false, or the output refused a cell or a write. The
// reader is closed on every exit, so the source can be moved.
std::int16_t fkt_TealconvertCSVXLS(EngineContext& engine, const std::string& sourcePath,
                                   const std::string& targetPath, bool force);

}  // namespace qm::engine
