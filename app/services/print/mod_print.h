// Printing of the finished text outputs (CSV and customer text files) on the
// two printers of the option file, and the printer lists of the settings page.
#pragma once

#include <cstddef>
#include <string>

#include "platform/printing/print_system.h"

namespace qm::services {

struct ProgramContext;

// The list control a printer list is shown in.
class PrinterListControl {
 public:
  virtual ~PrinterListControl() = default;
  virtual void addItem(const std::string& text) = 0;
  virtual void selectItem(std::size_t index) = 0;
};

// The orientation argument as the converters pass it ([file] printerorientationland).
inline constexpr int kOrientationPortrait = 1;
inline constexpr int kOrientationLandscape = 2;

// How a PDF job ended.
enum class PdfJobResult { Submitted, UnknownPrinter, Refused };

class mod_print {
 public:
  // The current printer starts as the system's default printer.
  mod_print(ProgramContext& context, platform::PrintSystem& printSystem);

  // Adds every installed printer in the system's order and selects the
  // current printer's entry; selects nothing when it is not installed.
  void sub_fillprinterlist(PrinterListControl& list);
  // Makes the installed printer of exactly this name (letter case counts) the
  // current printer; false, and the current printer unchanged, when none has it.
  bool fkt_setprinter(const std::string& deviceName);
  const std::string& currentPrinter() const { return currentPrinter_; }

  // Prints the text file open as `fd`, read from its start, on printer 1
  // ([file] printer), each line of the file whole on a line of its own,
  // landscape for kOrientationLandscape, portrait otherwise. The job is
  // titled with the file name of `name`, which names the file in reports and
  // is never opened. The job names its printer, so the current printer never
  // changes. True when the print system accepted the job. False when the
  // printer is empty or not installed (nothing printed, nothing reported), and
  // when the file cannot be read (also for an fd of -1) or the job is refused
  // (reported as "PrintFile()").
  bool PrintFile(const std::string& name, int fd, int orientation);
  // The same on printer 2 ([file] printer2), reported as "PrintFile2()".
  bool PrintFile2(const std::string& name, int fd, int orientation);
  // Sends a finished PDF file (a workbook's pages) as one job named `title`
  // to the installed printer of that name, or with an empty name to the
  // system's default printer; the default is never changed. UnknownPrinter
  // (nothing sent, nothing reported) when no such printer is installed or
  // no default is set; Refused, reported as "PrintPdf()", when the print
  // system did not take the job.
  PdfJobResult PrintPdf(const std::string& printer, const std::string& path, const std::string& title);

 private:
  bool printOn(const std::string& printer, const std::string& name, int fd, int orientation, const char* procedure);
  bool installed(const std::string& deviceName);

  ProgramContext& context_;
  platform::PrintSystem& printSystem_;
  std::string currentPrinter_;
};

}  // namespace qm::services
