/*
 * Builds the five reader function tables from libraries in the program folder; all of them share
 * one dlopen-based loader.
 */
#include "app/bindings/reader_functions.h"

#include <memory>

#include "app/bindings/core/reader_library.h"
#include "platform/process/shared_library.h"

namespace qm::bindings {

ReaderFunctions programFolderReaderFunctions(const std::string& programFolder) {
  const auto loader = std::make_shared<platform::DlopenLoader>();
  // Each table gets its own ReaderLibrary, which pairs the shared loader with the folder and one
  // library name.
  const auto library = [&](const char* name) { return std::make_shared<ReaderLibrary>(loader, programFolder, name); };
  return {qnLibraryFunctions(library(kQNLibraryName)), velLibraryFunctions(library(kVelLibraryName)),
          sorrelLibraryFunctions(library(kSorrelLibraryName)), lumoLibraryFunctions(library(kLumoLibraryName)),
          tealLibraryFunctions(library(kTealLibraryName))};
}

}  // namespace qm::bindings
