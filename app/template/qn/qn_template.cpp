#include "app/template/qn/qn_template.h"

#include "app/template/qn/qn_lists.h"
#include "app/template/template_fill.h"

namespace qm::templates {

std::int16_t fkt_QNconvertXLSTPLALML(engine::EngineContext& engine, platform::SpreadsheetOffice& office,
                                     ExcelSession& excel, const std::string& source, const std::string& target,
                                     bool force) {
  QNLists family(engine, source);
  return TemplateFill(engine, office, excel).fillSeparate(family, source, target, force);
}

}  // namespace qm::templates
