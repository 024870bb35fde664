// The Sorrel template fillers (.vad, .vae, .vsd, .vse): the main workbook,
// with batch, extended-channel and alarm-state keys, and the separate alarm
// and message workbook, on the reads the direct converter uses.
#pragma once

#include <cstdint>
#include <string>

#include "app/engine/frame/engine_context.h"
#include "app/template/excel_session.h"

namespace qm::templates {

// Fills "<target><targetextension>" from a Sorrel file (see TemplateFill).
// A damaged file without force is logged as a warning when the service
// started the program.
std::int16_t fkt_SorrelconvertXLSTPL(engine::EngineContext& engine, platform::SpreadsheetOffice& office,
                                     ExcelSession& excel, const std::string& source, const std::string& target,
                                     bool force);

// Fills the separate alarm and message workbook "<target><targetextension>";
// a damaged file without force is neither logged nor reported.
std::int16_t fkt_SorrelconvertXLSTPLALML(engine::EngineContext& engine, platform::SpreadsheetOffice& office,
                                         ExcelSession& excel, const std::string& source, const std::string& target,
                                         bool force);

}  // namespace qm::templates
