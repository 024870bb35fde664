// The direct converter of Sorrel files (.vad, .vae, .vsd, .vse) into CSV
// text or a worksheet: the Sorrel header rows with the extended channels,
// alarm (with state and short type), message and batch sections, channel
// heads and the samples of an event (one value per channel) or display file
// (minimum and maximum per channel), logarithmic channels on their scale.
#pragma once

#include <cstdint>
#include <string>

#include "app/engine/frame/engine_context.h"

namespace qm::engine {

// Converts `sourcePath` into "<targetPath>.tmp" ([file] targetformat 0) or
// "<targetPath>.xls" (1). 0 on success; 1 when the library refuses the
// file, any read fails (after the rows read before it), the file kind has no
// data table while the samples are asked for, the file is marked damaged and
// `force` is false, or the output refused a cell or a write.
std::int16_t fkt_SorrelconvertCSVXLS(EngineContext& engine, const std::string& sourcePath,
                                     const std::string& targetPath, bool force);

}  // namespace qm::engine
