// The printers of the CUPS scheduler this machine uses (the one CUPS_SERVER
// names, when set). Jobs are sent as PDF pages laid out here, so a report
// looks the same on every printer.
#pragma once

#include "platform/printing/print_system.h"

namespace qm::platform {

class CupsPrintSystem : public PrintSystem {
 public:
  std::vector<std::string> printers() override;
  std::string defaultPrinter() override;
  // Lays the lines out on the printer's default paper. Refused when the
  // printer is unknown, the scheduler cannot be reached, or no
  // QGuiApplication runs to lay the pages out.
  PrintSubmission print(const TextPrintJob& job) override;
  // Sends the file's bytes as they are. Refused when the file cannot be
  // read, the printer is unknown or the scheduler cannot be reached.
  PrintSubmission printPdf(const PdfPrintJob& job) override;
};

}  // namespace qm::platform
