// The Teal template fillers (.vbe and the other Teal kinds): the main
// workbook and the separate alarm and message workbook, both with the
// operation log and the signatures, on the reads the direct converter uses.
#pragma once

#include <cstdint>
#include <string>

#include "app/engine/frame/engine_context.h"
#include "app/template/excel_session.h"

namespace qm::templates {

// Fills "<target><targetextension>" from a Teal file (see TemplateFill).
std::int16_t fkt_TealconvertXLSTPL(engine::EngineContext& engine, platform::SpreadsheetOffice& office,
                                   ExcelSession& excel, const std::string& source, const std::string& target,
                                   bool force);

// Fills the separate alarm and message workbook "<target><targetextension>"
// (see TemplateFill).
std::int16_t fkt_TealconvertXLSTPLALML(engine::EngineContext& engine, platform::SpreadsheetOffice& office,
                                       ExcelSession& excel, const std::string& source, const std::string& target,
                                       bool force);

}  // namespace qm::templates
