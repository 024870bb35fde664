#include "app/template/excel_session.h"

#include "app/services/reports/status_list.h"

namespace qm::templates {

void ExcelSession::lose(const std::string& what, const platform::CallResult& result) {
  if (!excelrunning) return;
  excelrunning = false;
  services::fkt_lststatus(program, what + " " + result.message);
}

void ExcelSession::refuseWrite(const platform::CallResult& result) {
  if (refusedwrite.empty()) refusedwrite = result.message.empty() ? "the cell write was refused" : result.message;
}

}  // namespace qm::templates
