/*
 * Picks the output extension for one template conversion from three things: the template's own
 * extension, the user's office options in the registry and what the office can store. It then
 * records that extension in the session.
 */
#include "app/template/excel_format.h"

#include <algorithm>
#include <stdexcept>

#include "app/services/files/cls_apifile.h"
#include "app/services/program/program_context.h"

namespace qm::templates {
namespace {

// The office version the template export presents itself as.
constexpr const char* kOfficeVersion = "16.0";

}  // namespace

std::string GetExcelTargetFormat(ExcelSession& excel, const platform::SpreadsheetOffice& office,
                                 const std::string& templatePath, bool macro) {
  std::string extension = ".xlsx";
  if (!templatePath.empty()) {
    const std::string own = services::Cls_APIFile::GetFileExtension(templatePath, true);
    // A result as long as the whole path is read as no extension found; throwing here happens
    // before targetextension is touched.
    if (own.size() == templatePath.size()) {
      throw std::invalid_argument("the template has no file extension: " + templatePath);
    }
    extension = "." + own;
  }
  const std::string optionsKey =
      std::string("HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\") + kOfficeVersion + "\\Excel\\Options";
  // Any nonzero DefaultFormat in the options key turns a macro run into ".xlsm", whatever the
  // template's extension was.
  if (macro && excel.program.registry.fkt_reggetdword(optionsKey, "DefaultFormat")) extension = ".xlsm";

  const auto storable = office.storableExtensions();
  if (std::find(storable.begin(), storable.end(), extension) == storable.end()) {
    // Fallback for an unstorable format: ".xltm" becomes ".xlsm", and anything else, ".ods" for
    // example, becomes ".xlsx".
    extension = extension == ".xltm" ? ".xlsm" : ".xlsx";
  }
  excel.targetextension = extension;
  return extension;
}

}  // namespace qm::templates
