// The printing of a filled workbook: a PDF of the workbook, or of each
// [file] printpage item's sheet, sent as a job to the named printer (the
// system's default printer for an empty name); the default printer is
// never switched.
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/engine/outputs/regional_number.h"
#include "app/services/files/cls_apifile.h"
#include "app/services/languages/language_file.h"
#include "app/services/program/program_context.h"
#include "app/services/reports/error_report.h"
#include "app/template/template_fill.h"
#include "app/template/temporary_folder.h"
#include "platform/text/ascii_case.h"

namespace qm::templates {
namespace {

constexpr char kPdfFolderPrefix[] = "quillmark-print-";
constexpr int kWholeWorkbook = 0;

// The parts of [file] printpage split at "|"; none when it is empty.
std::vector<std::string> printParts(const std::string& printpage) {
  std::vector<std::string> parts;
  if (printpage.empty()) return parts;
  std::size_t from = 0;
  for (std::size_t bar = printpage.find('|'); bar != std::string::npos; bar = printpage.find('|', from)) {
    parts.push_back(printpage.substr(from, bar - from));
    from = bar + 1;
  }
  parts.push_back(printpage.substr(from));
  return parts;
}

}  // namespace

void TemplateFill::print(Kind kind, const std::string& workbook, const std::string& target) {
  services::ProgramContext& context = engine_.program;
  const auto& options = context.options;
  const std::string printfile = services::fkt_translatemsg(context, "printfile");
  const std::string shown = context.startup.FDA ? "..." : target;
  const std::string title = services::Cls_APIFile::GetFileName(workbook);
  platform::SpreadsheetSession& session = *excel_.excelapp;

  const platform::PrivateFolder folder = temporaryFolder(kPdfFolderPrefix, "the pages to print");
  int pages = 0;

  // The sheet a part names; nothing for a sheet the workbook lacks.
  const auto sheetOf = [&](const std::string& part) -> std::optional<int> {
    const auto count = session.sheetCount();
    if (count.result.status == platform::CallStatus::Lost) excel_.lose(steptext_, count.result);
    stopIfLost();
    if (!count.ok()) return std::nullopt;
    const engine::RegionalNumberFormat format{context.startup.DecimalSymbol, context.startup.ThousandSeparator};
    if (const auto number = engine::readRegionalNumber(part, format)) {
      if (*number >= 1 && *number <= count.value) return static_cast<int>(*number);
      return std::nullopt;
    }
    for (int sheet = 1; sheet <= count.value; ++sheet) {
      const auto name = session.sheetName(sheet);
      if (name.result.status == platform::CallStatus::Lost) excel_.lose(steptext_, name.result);
      stopIfLost();
      if (name.ok() && platform::equalsIgnoringCase(name.value, part)) return sheet;
    }
    return std::nullopt;
  };
  // Sends one PDF of the sheet; false when the printer is not there.
  const auto send = [&](const std::string& printer, int sheet) {
    const std::string pdf = (folder.path() / ("page" + std::to_string(++pages) + ".pdf")).string();
    const auto exported = session.exportPdf(pdf, sheet);
    if (exported.status == platform::CallStatus::Lost) excel_.lose(steptext_, exported);
    stopIfLost();
    if (!exported.ok()) throw std::runtime_error("the pages of " + title + " cannot be made: " + exported.message);
    const auto& printPdf = engine_.printing.PrintPdf;
    return !printPdf || printPdf(printer, pdf, title) != engine::PdfPrint::UnknownPrinter;
  };

  const std::vector<std::string> parts = printParts(options.printpage);
  std::vector<std::string> printers{options.printer};
  if (options.printfile2) printers.push_back(options.printer2);
  for (const std::string& printer : printers) {
    status(printfile + shown + " [" + printer + "]...");
    letMessagesRun();
    bool known = true;
    if (parts.empty()) {
      known = send(printer, kWholeWorkbook);
    } else {
      int selected = 1;  // the sheet in front
      for (const std::string& part : parts) {
        if (!part.empty()) {
          const auto sheet = sheetOf(part);
          if (!sheet) {
            // The main workbook passes over a sheet it lacks; the separate one ends its printing there.
            if (kind == Kind::Main) continue;
            services::sub_errorlog(context, steptext_, "",
                                   {services::kProgramError, services::kProgramErrorSource,
                                    "the workbook has no sheet " + part + " to print", 0});
            return;
          }
          selected = *sheet;
        }
        known = send(printer, selected);
        if (!known) break;
      }
    }
    if (!known) {
      status(printfile + printer + " has failed to be set as the default printer.");
      continue;
    }
    status(printfile + shown + " [" + printer + "] finished");
    letMessagesRun();
  }
}

}  // namespace qm::templates
