// Runs one conversion through the conversion entry without any window, with
// the program folder of this executable (reader libraries, done-list,
// error.log) and the given option file:
//
//   qm_convert_driver <option file> <source file> [--interactive]
//                     [--subfolder=<folder>] [--target=<path>] [--debug] [--fda]
//
// Prints the outcome; exit status 0 converted, 1 failed (or interrupted), 2
// skipped as already listed, 3 target or backup folder missing, 4 source gone
// meanwhile, 64 wrong usage.
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "app/bindings/reader_functions.h"
#include "app/engine/convert_main.h"
#include "app/services/options/option_file.h"
#include "app/services/program/program_context.h"
#include "app/template/template_export.h"
#include "platform/spreadsheet/libreoffice/libreoffice_office.h"

namespace {

using qm::engine::ConvertOutcome;

// Exit status when parse rejects the command line; the conversion outcomes use 0 to 4.
constexpr int kUsageError = 64;

struct Arguments {
  std::string optionFile;
  std::string source;
  std::string subfolder;
  std::string target;
  bool interactive = false;
  bool debug = false;
  bool fda = false;
};

// Flags may come in any order, also between the two positional arguments, and a repeated one keeps
// its last value. It fails on an unknown "--" option, on a third positional argument, and on fewer
// than two.
bool parse(int argc, char** argv, Arguments& arguments) {
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view item = argv[i];
    if (item == "--interactive") {
      arguments.interactive = true;
    } else if (item == "--debug") {
      arguments.debug = true;
    } else if (item == "--fda") {
      arguments.fda = true;
    } else if (item.starts_with("--subfolder=")) {
      // The value is everything after the first '='. So "--subfolder=a=b" gives "a=b", and
      // "--subfolder=" gives an empty folder.
      arguments.subfolder = item.substr(item.find('=') + 1);
    } else if (item.starts_with("--target=")) {
      arguments.target = item.substr(item.find('=') + 1);
    } else if (item.starts_with("--")) {
      return false;
    } else if (positional == 0) {
      arguments.optionFile = item;
      ++positional;
    } else if (positional == 1) {
      arguments.source = item;
      ++positional;
    } else {
      return false;
    }
  }
  return positional == 2;
}

// The text printed on standard output for each outcome. The usage message goes to standard error
// instead.
const char* outcomeText(ConvertOutcome outcome) {
  switch (outcome) {
    case ConvertOutcome::Converted: return "converted";
    case ConvertOutcome::Failed: return "failed";
    case ConvertOutcome::SkippedAsListed: return "skipped: already listed";
    case ConvertOutcome::PathMissing: return "target or backup folder missing";
    case ConvertOutcome::SourceMissing: return "source gone";
    case ConvertOutcome::Interrupted: return "interrupted";
  }
  // Reached only for a value outside the listed enumerators.
  return "unknown";
}

int exitStatus(ConvertOutcome outcome) {
  switch (outcome) {
    case ConvertOutcome::Converted: return 0;
    case ConvertOutcome::Failed: return 1;
    case ConvertOutcome::SkippedAsListed: return 2;
    case ConvertOutcome::PathMissing: return 3;
    case ConvertOutcome::SourceMissing: return 4;
    // An interrupted run shares status 1 with a failure; only the printed text tells the two
    // apart.
    case ConvertOutcome::Interrupted: return 1;
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments;
  if (!parse(argc, argv, arguments)) {
    std::cerr << "usage: qm_convert_driver <option file> <source file> [--interactive] [--subfolder=<folder>]"
                 " [--target=<path>] [--debug] [--fda]\n";
    return kUsageError;
  }
  using namespace qm;
  services::ProgramContext context(platform::currentProgramLocation(), services::systemPlatformServices());
  auto& startup = context.startup;
  // The switches and the system's regional separators go into the startup settings before
  // fkt_loadoptionfile runs with the same context.
  startup.DEBUG = arguments.debug;
  startup.FDA = arguments.fda;
  startup.optionfilepath = arguments.optionFile;
  startup.ListSeparator = context.regionalSettings.ListSeparator();
  startup.DecimalSymbol = context.regionalSettings.DecimalSymbol();
  startup.ThousandSeparator = context.regionalSettings.ThousandSeparator();
  startup.DateSeparator = context.regionalSettings.DateSeparator();
  startup.TimeSeparator = context.regionalSettings.TimeSeparator();
  services::fkt_loadoptionfile(context);

  // The reader libraries are loaded from the program folder, and their function sets go to the
  // engine with the second slot left empty.
  const bindings::ReaderFunctions readers = bindings::programFolderReaderFunctions(context.program.folder);
  engine::EngineContext engine(context, readers.qn, {}, readers.vel, readers.sorrel, readers.lumo, readers.teal);
  engine::ConverterTable converters = engine::standardConverterTable();
  // The standard table gains the template converters, which export through a LibreOffice office
  // instance.
  templates::addTemplateConverters(converters, std::make_shared<platform::libreoffice::LibreOfficeOffice>());
  const ConvertOutcome outcome = engine::fkt_convertmain(engine, converters, arguments.source, arguments.subfolder,
                                                         arguments.target, arguments.interactive);
  // The outcome text goes to standard output, then the outcome's numeric status is returned.
  std::cout << outcomeText(outcome) << '\n';
  return exitStatus(outcome);
}
