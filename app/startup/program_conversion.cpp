/*
 * Builds the conversion entry the running program uses: a closure wrapped by oneConversionAtATime
 * that constructs EngineParts on its first call and reuses them afterwards. EngineParts ties the
 * CUPS print system, the mod_print printer, the program folder's reader functions, the engine
 * context and the converter table together, with the engine printing through lambdas that call the
 * printer. Every copy of the returned entry shares one parts slot. Each call holds an
 * InterruptWatch only while fkt_convertmain runs.
 */
#include "app/startup/program_conversion.h"

#include <memory>

#include "app/bindings/reader_functions.h"
#include "app/engine/convert_main.h"
#include "app/engine/converter_table.h"
#include "app/engine/frame/engine_context.h"
#include "app/services/print/mod_print.h"
#include "app/services/program/program_context.h"
#include "app/startup/conversion_lock.h"
#include "app/template/template_export.h"
#include "platform/printing/cups_print_system.h"
#include "platform/process/interrupt_watch.h"
#include "platform/spreadsheet/libreoffice/libreoffice_office.h"

namespace qm::startup {
namespace {

// Refused and any value not listed give Refused.
engine::PdfPrint pdfPrint(services::PdfJobResult result) {
  switch (result) {
    case services::PdfJobResult::Submitted: return engine::PdfPrint::Submitted;
    case services::PdfJobResult::UnknownPrinter: return engine::PdfPrint::UnknownPrinter;
    case services::PdfJobResult::Refused: break;
  }
  return engine::PdfPrint::Refused;
}

// Members are initialised in declaration order, not initialiser order: printSystem exists before
// printer takes it, and readers before engine takes readers.qn, vel, sorrel, lumo and teal. The
// print lambdas capture this, so they hold only while the object stays where it was built; it
// lives behind a unique_ptr.
struct EngineParts {
  explicit EngineParts(services::ProgramContext& context)
      : printer(context, printSystem),
        readers(bindings::programFolderReaderFunctions(context.program.folder)),
        engine(context, readers.qn,
               {[this](const std::string& name, int fd, std::int32_t orientation) {
                  return printer.PrintFile(name, fd, orientation);
                },
                [this](const std::string& name, int fd, std::int32_t orientation) {
                  return printer.PrintFile2(name, fd, orientation);
                },
                [this](const std::string& device, const std::string& path, const std::string& title) {
                  return pdfPrint(printer.PrintPdf(device, path, title));
                }},
               readers.vel, readers.sorrel, readers.lumo, readers.teal),
        converters(engine::standardConverterTable()) {
    // The engine learns of a signal through this callback, which gives what
    // InterruptWatch::noted() reports.
    engine.interruption = [] { return platform::InterruptWatch::noted(); };
    // The template converters, backed by a LibreOffice office, are added to the standard table.
    templates::addTemplateConverters(converters, std::make_shared<platform::libreoffice::LibreOfficeOffice>());
  }

  platform::CupsPrintSystem printSystem;
  services::mod_print printer;
  bindings::ReaderFunctions readers;
  engine::EngineContext engine;
  engine::ConverterTable converters;
};

}  // namespace

engine::ConvertMain programConversion(services::ProgramContext& context) {
  // A shared slot holding a possibly empty unique_ptr: copies of the returned closure all see the
  // same parts, filled at the first conversion.
  auto parts = std::make_shared<std::unique_ptr<EngineParts>>();
  return oneConversionAtATime(context, [&context, parts](const std::string& sourcePath, const std::string& subPath,
                                                       const std::string& targetName, bool interactive) {
    // Built lazily, so a start that converts nothing never reaches the print system, the libraries
    // or the engine; oneConversionAtATime refuses overlapping calls, so two callers never build
    // the parts at once.
    if (!*parts) *parts = std::make_unique<EngineParts>(context);
    EngineParts& p = **parts;
    // SIGTERM, SIGINT and SIGHUP end the conversion cleanly rather than the program mid-write.
    const platform::InterruptWatch interrupts;
    return engine::fkt_convertmain(p.engine, p.converters, sourcePath, subPath, targetName, interactive);
  });
}

}  // namespace qm::startup
