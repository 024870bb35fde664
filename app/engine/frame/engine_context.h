// The objects of the conversion engine that live as long as the program run
// and belong to whichever conversion is running: the files it holds for its
// outputs, the one worksheet writer, the cell writer with its CSV row and
// output file, the reader-library
// function tables and the report printing. One conversion runs at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/bindings/lumo/lumo_functions.h"
#include "app/bindings/qn/qn_functions.h"
#include "app/bindings/sorrel/sorrel_functions.h"
#include "app/bindings/teal/teal_functions.h"
#include "app/bindings/vel/vel_functions.h"
#include "app/engine/outputs/cell_writer.h"
#include "app/engine/outputs/excel_file.h"
#include "app/engine/outputs/held_outputs.h"
#include "platform/held_files/private_folder.h"

namespace qm::services {
struct ProgramContext;
}

namespace qm::engine {

// Prints the text file open as `fd`, read from its start, on [file] printer
// (PrintFile) or [file] printer2 (PrintFile2), orientation 1 portrait or 2
// landscape; `name`, the output's written name, titles the job and its
// reports and is never opened. An fd of -1 (the output could not be opened)
// is a file that cannot be read. True when the job was submitted. Faults are
// reported by the printing itself. An empty function prints nothing.
using PrintTextFile = std::function<bool(const std::string& name, int fd, std::int32_t orientation)>;

// How a PDF job ended: sent, no such printer (no default printer for an
// empty name), or refused by the print system (reported by the printing).
enum class PdfPrint { Submitted, UnknownPrinter, Refused };
// Prints a PDF file on the named printer, or on the system's default printer
// for an empty name, as one job named `title`. An empty function prints
// nothing and answers Refused.
using PrintPdfFile =
    std::function<PdfPrint(const std::string& printer, const std::string& path, const std::string& title)>;

struct ReportPrinting {
  PrintTextFile PrintFile;
  PrintTextFile PrintFile2;
  PrintPdfFile PrintPdf;
};

struct EngineContext {
  EngineContext(services::ProgramContext& programContext, bindings::QNFunctions qn, ReportPrinting printers,
                bindings::VelFunctions vel = {}, bindings::SorrelFunctions sorrel = {},
                bindings::LumoFunctions lumo = {}, bindings::TealFunctions teal = {})
      : program(programContext), qnFunctions(std::move(qn)), velFunctions(std::move(vel)),
        sorrelFunctions(std::move(sorrel)), lumoFunctions(std::move(lumo)), tealFunctions(std::move(teal)),
        printing(std::move(printers)) {}
  EngineContext(const EngineContext&) = delete;
  EngineContext& operator=(const EngineContext&) = delete;

  services::ProgramContext& program;
  // The files the running conversion's writers write into.
  HeldOutputs outputs;
  ExcelFile excelFile{outputs};
  CellWriter cells{program, excelFile, outputs};
  bindings::QNFunctions qnFunctions;
  bindings::VelFunctions velFunctions;
  bindings::SorrelFunctions sorrelFunctions;
  bindings::LumoFunctions lumoFunctions;
  bindings::TealFunctions tealFunctions;  // its time texts take the Sorrel split
  ReportPrinting printing;
  // The signal that asks the running conversion to end, 0 while none has;
  // empty: nothing ever asks.
  std::function<int()> interruption;
  // Set during a conversion when the target, not the source, failed an
  // output: no room left on its disk, a workbook the office could not make
  // or save. Whoever sets it has reported the fault; the conversion entry
  // then removes the outputs and leaves the source as it was.
  bool targetFault = false;
  // The running conversion's own folder in the checked work folder, where it
  // makes and fills its workbooks (null outside a template conversion): the
  // office reaches them only through its descriptor.
  const platform::PrivateFolder* runFolder = nullptr;
  // The files and folders a workbook macro of the conversion left beside its
  // workbook in the run's folder, as they were after the macro: the
  // conversion entry moves them beside the final workbook.
  std::vector<platform::FolderEntry> macroFiles;

  int interruptSignal() const { return interruption ? interruption() : 0; }
};

}  // namespace qm::engine
