// The Vel template fillers (.vds, .vev): the main workbook and the separate
// alarm and message workbook, on the reads the direct converter uses.
#pragma once

#include <cstdint>
#include <string>

#include "app/engine/frame/engine_context.h"
#include "app/template/excel_session.h"

namespace qm::templates {

// Fills "<target><targetextension>" from a Vel file (see TemplateFill).
std::int16_t fkt_VelconvertXLSTPL(engine::EngineContext& engine, platform::SpreadsheetOffice& office,
                                  ExcelSession& excel, const std::string& source, const std::string& target,
                                  bool force);

// Fills the separate alarm and message workbook "<target><targetextension>".
std::int16_t fkt_VelconvertXLSTPLALML(engine::EngineContext& engine, platform::SpreadsheetOffice& office,
                                      ExcelSession& excel, const std::string& source, const std::string& target,
                                      bool force);

}  // namespace qm::templates
