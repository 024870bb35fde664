// The direct converter of QN data files (.qnd, .qns) into CSV text or a
// worksheet: QN header rows, marks as messages, channel heads with a comment
// row and one value column per shown channel.
#pragma once

#include <cstdint>
#include <string>

#include "app/engine/frame/engine_context.h"

namespace qm::engine {

// Converts `sourcePath` into "<targetPath>.tmp" ([file] targetformat 0) or
// "<targetPath>.xls" (1). A QN file is never treated as damaged, so `force`
// changes nothing. 0 on success; 1 when the file cannot be opened, after a
// run-time error (reported under the step that ran) or when the output
// refused a cell or a write.
std::int16_t fkt_QNconvertCSVXLS(EngineContext& engine, const std::string& sourcePath, const std::string& targetPath,
                                 bool force);

}  // namespace qm::engine
