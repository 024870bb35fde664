/*
 * Checks which extension GetExcelTargetFormat picks from the template's extension, the macro
 * option and the office's stored DefaultFormat, and that it records the pick in
 * ExcelSession::targetextension. It also checks that a template path with no extension throws. No
 * office is started for any of this. Each case gets a fresh TestContext, so the registry value set
 * for one case cannot leak into the next.
 */
#include "app/template/excel_format.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/services/program/tests/test_context.h"
#include "platform/spreadsheet/fake_spreadsheet.h"

namespace qm::templates {
namespace {

constexpr const char* kOptionsKey = "HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\16.0\\Excel\\Options";

TEST(ExcelFormat, ExtensionFollowsTemplateMacroOptionAndWhatTheOfficeStores) {
  struct Case {
    const char* templatePath;
    bool macro;
    bool defaultFormat;
    const char* extension;
  };
  // Traced cases: a .xlsx template gives .xlsm only with both the macro option and the stored
  // default, and .xlsx otherwise. An .xls template with both gives .xlsm. A .xlsb template gives
  // .xlsx. REPORT.XLSM matches in any case.
  const Case cases[] = {
      {"", false, false, ".xlsx"},
      {"", true, true, ".xlsm"},
      {"/templates/REPORT.XLSM", false, false, ".xlsm"},
      {"/templates/report.xlt", true, false, ".xlt"},
      {"/templates/report.xlsx", true, false, ".xlsx"},
      {"/templates/report.xlsx", true, true, ".xlsm"},
      {"/templates/report.xlsx", false, true, ".xlsx"},
      {"/templates/report.xls", true, true, ".xlsm"},
      {"/templates/report.xlsb", false, false, ".xlsx"},
      {"/templates/report.xltm", false, false, ".xlsm"},
      {"/templates/v1.2/report.ods", false, false, ".ods"},
  };
  for (const auto& item : cases) {
    services::TestContext context;
    // The DefaultFormat value is written only for the cases that expect the stored default to
    // count. The other cases run with no key at all.
    if (item.defaultFormat) {
      context->registry.fkt_regcreatekey(kOptionsKey);
      context->registry.fkt_regsetdword(kOptionsKey, "DefaultFormat", 56);
    }
    platform::FakeSpreadsheetOffice office;
    ExcelSession excel{*context};
    EXPECT_EQ(GetExcelTargetFormat(excel, office, item.templatePath, item.macro), item.extension) << item.templatePath;
    EXPECT_EQ(excel.targetextension, item.extension);
    EXPECT_TRUE(office.log.empty()) << "no office is started";
  }
}

TEST(ExcelFormat, TemplateWithoutExtensionIsAnError) {
  services::TestContext context;
  platform::FakeSpreadsheetOffice office;
  ExcelSession excel{*context};
  excel.targetextension = ".xls";
  // The dot in the "v1.2" folder must not be taken for an extension. The throw must also leave the
  // earlier ".xls" in place.
  EXPECT_THROW(GetExcelTargetFormat(excel, office, "/templates/v1.2/report", false), std::invalid_argument);
  EXPECT_EQ(excel.targetextension, ".xls");
}

}  // namespace
}  // namespace qm::templates
