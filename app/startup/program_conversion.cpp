#include "app/startup/program_conversion.h"

#include <memory>

#include "app/bindings/lumo/lumo_functions.h"
#include "app/bindings/qn/qn_functions.h"
#include "app/bindings/sorrel/sorrel_functions.h"
#include "app/bindings/teal/teal_functions.h"
#include "app/bindings/vel/vel_functions.h"
#include "app/bindings/core/reader_library.h"
#include "app/engine/convert_main.h"
#include "app/engine/converter_table.h"
#include "app/engine/frame/engine_context.h"
#include "app/services/print/mod_print.h"
#include "app/services/program/program_context.h"
#include "app/template/template_export.h"
#include "platform/cups_print_system.h"
#include "platform/interrupt_watch.h"
#include "platform/shared_library.h"
#include "platform/spreadsheet/libreoffice/libreoffice_office.h"

namespace qm::startup {
namespace {

bindings::QNFunctions qnFunctionsOf(const services::ProgramContext& context) {
  auto loader = std::make_shared<platform::DlopenLoader>();
  return bindings::qnLibraryFunctions(
      std::make_shared<bindings::ReaderLibrary>(loader, context.program.folder, bindings::kQNLibraryName));
}

bindings::VelFunctions velFunctionsOf(const services::ProgramContext& context) {
  auto loader = std::make_shared<platform::DlopenLoader>();
  return bindings::velLibraryFunctions(
      std::make_shared<bindings::ReaderLibrary>(loader, context.program.folder, bindings::kVelLibraryName));
}

bindings::SorrelFunctions sorrelFunctionsOf(const services::ProgramContext& context) {
  auto loader = std::make_shared<platform::DlopenLoader>();
  return bindings::sorrelLibraryFunctions(
      std::make_shared<bindings::ReaderLibrary>(loader, context.program.folder, bindings::kSorrelLibraryName));
}

bindings::LumoFunctions lumoFunctionsOf(const services::ProgramContext& context) {
  auto loader = std::make_shared<platform::DlopenLoader>();
  return bindings::lumoLibraryFunctions(
      std::make_shared<bindings::ReaderLibrary>(loader, context.program.folder, bindings::kLumoLibraryName));
}

bindings::TealFunctions tealFunctionsOf(const services::ProgramContext& context) {
  auto loader = std::make_shared<platform::DlopenLoader>();
  return bindings::tealLibraryFunctions(
      std::make_shared<bindings::ReaderLibrary>(loader, context.program.folder, bindings::kTealLibraryName));
}

engine::PdfPrint pdfPrint(services::PdfJobResult result) {
  switch (result) {
    case services::PdfJobResult::Submitted: return engine::PdfPrint::Submitted;
    case services::PdfJobResult::UnknownPrinter: return engine::PdfPrint::UnknownPrinter;
    case services::PdfJobResult::Refused: break;
  }
  return engine::PdfPrint::Refused;
}

struct EngineParts {
  explicit EngineParts(services::ProgramContext& context)
      : printer(context, printSystem),
        engine(context, qnFunctionsOf(context),
               {[this](const std::string& path, std::int32_t orientation) { return printer.PrintFile(path, orientation); },
                [this](const std::string& path, std::int32_t orientation) {
                  return printer.PrintFile2(path, orientation);
                },
                [this](const std::string& device, const std::string& path, const std::string& title) {
                  return pdfPrint(printer.PrintPdf(device, path, title));
                }},
               velFunctionsOf(context), sorrelFunctionsOf(context), lumoFunctionsOf(context),
               tealFunctionsOf(context)),
        converters(engine::standardConverterTable()) {
    engine.interruption = [] { return platform::InterruptWatch::noted(); };
    templates::addTemplateConverters(converters, std::make_shared<platform::libreoffice::LibreOfficeOffice>());
  }

  platform::CupsPrintSystem printSystem;
  services::mod_print printer;
  engine::EngineContext engine;
  engine::ConverterTable converters;
};

}  // namespace

ConvertMain programConversion(services::ProgramContext& context) {
  auto parts = std::make_shared<std::unique_ptr<EngineParts>>();
  return [&context, parts](const std::string& sourcePath, const std::string& subPath, const std::string& targetName,
                           bool interactive) {
    if (!*parts) *parts = std::make_unique<EngineParts>(context);
    EngineParts& p = **parts;
    // SIGTERM, SIGINT and SIGHUP end the conversion cleanly rather than the program mid-write.
    const platform::InterruptWatch interrupts;
    return engine::fkt_convertmain(p.engine, p.converters, sourcePath, subPath, targetName, interactive);
  };
}

}  // namespace qm::startup
