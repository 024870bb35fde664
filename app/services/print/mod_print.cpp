/*
 * Sends report files and PDFs to printers through the platform print system. The class keeps a
 * current printer, starting as the system default, which sub_fillprinterlist selects in a list and
 * fkt_setprinter changes only to an installed name. PrintFile and PrintFile2 print on the printer
 * or printer2 named in the options through printOn, which reads the open descriptor, splits it
 * into lines and submits a text job. PrintPdf submits a PDF to the named printer or to the system
 * default. Errors inside a try are reported with the file name; an unknown printer returns without
 * a report.
 */
#include "app/services/print/mod_print.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "app/services/reports/error_report.h"
#include "app/services/program/program_context.h"
#include "platform/files/file_replace.h"

namespace qm::services {
namespace {

// The file's lines without their line ends (LF or CR LF); a last line without
// a line end counts too.
std::vector<std::string> textLines(const std::string& text) {
  // "a\r\nb" gives "a" and "b", "\n\n" gives two empty lines, and an empty text gives none.
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    // Stepping past the line feed ends the loop at the text's end, so a final "\n" adds no empty
    // line.
    start = end + 1;
  }
  return lines;
}

}  // namespace

mod_print::mod_print(ProgramContext& context, platform::PrintSystem& printSystem)
    : context_(context), printSystem_(printSystem), currentPrinter_(printSystem.defaultPrinter()) {}

void mod_print::sub_fillprinterlist(PrinterListControl& list) {
  const auto names = printSystem_.printers();
  for (std::size_t i = 0; i < names.size(); ++i) {
    list.addItem(names[i]);
    // The list gets every printer in the system's order; when no name equals the current printer,
    // nothing is selected.
    if (names[i] == currentPrinter_) list.selectItem(i);
  }
}

bool mod_print::fkt_setprinter(const std::string& deviceName) {
  // An unknown or empty name leaves the current printer unchanged.
  if (!installed(deviceName)) return false;
  currentPrinter_ = deviceName;
  return true;
}

bool mod_print::PrintFile(const std::string& name, int fd, int orientation) {
  return printOn(context_.options.printer, name, fd, orientation, "PrintFile()");
}

bool mod_print::PrintFile2(const std::string& name, int fd, int orientation) {
  return printOn(context_.options.printer2, name, fd, orientation, "PrintFile2()");
}

PdfJobResult mod_print::PrintPdf(const std::string& printer, const std::string& path, const std::string& title) {
  Trap trap(context_, "PrintPdf()");
  try {
    trap.step(10);
    // An empty name means the system default, not the printer chosen through fkt_setprinter.
    const std::string device = printer.empty() ? printSystem_.defaultPrinter() : printer;
    if (!installed(device)) return PdfJobResult::UnknownPrinter;
    trap.step(20);
    const auto submission = printSystem_.printPdf({device, title, path});
    // A job id of 0 means refusal; throwing sends it to the catch, which reports it and returns
    // Refused.
    if (submission.jobId == 0) throw std::runtime_error("printer " + device + " refused the job: " + submission.error);
    return PdfJobResult::Submitted;
  } catch (...) {
    trap.report(path);
    return PdfJobResult::Refused;
  }
}

bool mod_print::installed(const std::string& deviceName) {
  // Empty names are rejected without asking the print system.
  if (deviceName.empty()) return false;
  const auto names = printSystem_.printers();
  return std::find(names.begin(), names.end(), deviceName) != names.end();
}

bool mod_print::printOn(const std::string& printer, const std::string& name, int fd, int orientation,
                        const char* procedure) {
  Trap trap(context_, procedure);
  try {
    trap.step(10);
    if (!installed(printer)) return false;
    trap.step(20);
    // The text comes from the descriptor; `name` serves only for messages and the job title.
    const auto text = platform::readWholeFile(fd);
    if (!text) throw std::runtime_error("cannot read the file " + name);
    trap.step(30);
    // The title is the bare file name, so "/out/r.txt" prints as "r.txt"; any orientation other
    // than landscape prints portrait.
    platform::TextPrintJob job{printer, std::filesystem::path(name).filename().string(), textLines(*text),
                               orientation == kOrientationLandscape ? platform::PageOrientation::Landscape
                                                                    : platform::PageOrientation::Portrait};
    if (job.lines.empty()) return true;  // a blank sheet would tell nobody anything
    const auto submission = printSystem_.print(job);
    if (submission.jobId == 0) throw std::runtime_error("printer " + printer + " refused the job: " + submission.error);
    return true;
  } catch (...) {
    // Any exception, whether thrown here or by the print system, is reported with the file name
    // and gives false.
    trap.report(name);
    return false;
  }
}

}  // namespace qm::services
