// The Lumo template fillers (.lds and the other Lumo kinds): the main
// workbook and the separate alarm and message workbook, on the reads the
// direct converter uses.
#pragma once

#include <cstdint>
#include <string>

#include "app/engine/frame/engine_context.h"
#include "app/template/excel_session.h"

namespace qm::templates {

// Fills "<target><targetextension>" from a Lumo file (see TemplateFill).
std::int16_t fkt_LumoconvertXLSTPL(engine::EngineContext& engine, platform::SpreadsheetOffice& office,
                                   ExcelSession& excel, const std::string& source, const std::string& target,
                                   bool force);

// Fills the separate alarm and message workbook "<target><targetextension>"
// (see TemplateFill).
std::int16_t fkt_LumoconvertXLSTPLALML(engine::EngineContext& engine, platform::SpreadsheetOffice& office,
                                       ExcelSession& excel, const std::string& source, const std::string& target,
                                       bool force);

}  // namespace qm::templates
