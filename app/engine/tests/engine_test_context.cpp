/*
 * Builds the engine over the services' test context and gives it function tables for five reader
 * libraries, each loaded from the program directory through its own DlopenLoader. The constructor
 * then sets row and column options to "1", turns on inclusive measurements and picks semicolon
 * list and comma decimal separators. Tests call setSeparators to switch formats, which writes both
 * the CSV options and the regional startup symbols.
 */
#include "app/engine/tests/engine_test_context.h"

#include <memory>

#include "app/bindings/core/reader_library.h"
#include "platform/process/shared_library.h"

namespace qm::engine::testing {

// engine_ takes *services_ here, which works because services_ is declared before engine_ and so
// is built first.
EngineTestContext::EngineTestContext()
    : engine_(*services_,
              bindings::qnLibraryFunctions(std::make_shared<bindings::ReaderLibrary>(
                  std::make_shared<platform::DlopenLoader>(), QM_PROGRAM_DIR, bindings::kQNLibraryName)),
              {},
              bindings::velLibraryFunctions(std::make_shared<bindings::ReaderLibrary>(
                  std::make_shared<platform::DlopenLoader>(), QM_PROGRAM_DIR, bindings::kVelLibraryName)),
              bindings::sorrelLibraryFunctions(std::make_shared<bindings::ReaderLibrary>(
                  std::make_shared<platform::DlopenLoader>(), QM_PROGRAM_DIR, bindings::kSorrelLibraryName)),
              bindings::lumoLibraryFunctions(std::make_shared<bindings::ReaderLibrary>(
                  std::make_shared<platform::DlopenLoader>(), QM_PROGRAM_DIR, bindings::kLumoLibraryName)),
              bindings::tealLibraryFunctions(std::make_shared<bindings::ReaderLibrary>(
                  std::make_shared<platform::DlopenLoader>(), QM_PROGRAM_DIR, bindings::kTealLibraryName))) {
  auto& options = services_->options;
  options.row = "1";
  options.col = "1";
  options.measurementsinclusive = true;
  // The regional symbols keep their defaults, comma decimal and dot thousands.
  setSeparators(";", ",");
}

void EngineTestContext::setSeparators(std::string list, std::string decimalOption, std::string regionalDecimal,
                                      std::string regionalThousands) {
  services_->options.listseparator = std::move(list);
  services_->options.decseparator = std::move(decimalOption);
  services_->startup.DecimalSymbol = std::move(regionalDecimal);
  services_->startup.ThousandSeparator = std::move(regionalThousands);
}

}  // namespace qm::engine::testing
