// The extension of the workbooks one template conversion makes, chosen from
// the main template and the macro option without starting the office.
#pragma once

#include <string>

#include "app/template/excel_session.h"

namespace qm::templates {

// The template's own extension (".xlsx" without a template), ".xlsm" when
// the macro is to run and the user's office options name a default format,
// and ".xlsx" (".xlsm" for ".xltm") for a format the office cannot store.
// Also left in excel.targetextension. Throws for a template without an
// extension, leaving targetextension as it was.
std::string GetExcelTargetFormat(ExcelSession& excel, const platform::SpreadsheetOffice& office,
                                 const std::string& templatePath, bool macro);

}  // namespace qm::templates
