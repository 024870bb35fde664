// The Lumo template fillers (.lds and the other Lumo kinds): the separate alarm and message
// workbook.
#pragma once

#include <cstdint>
#include <string>

#include "app/engine/frame/engine_context.h"
#include "app/template/excel_session.h"

namespace qm::templates {

// Fills the separate alarm and message workbook "<target><targetextension>"
// (see TemplateFill).
std::int16_t fkt_LumoconvertXLSTPLALML(engine::EngineContext& engine, platform::SpreadsheetOffice& office,
                                     ExcelSession& excel, const std::string& source, const std::string& target,
                                     bool force);

}  // namespace qm::templates
