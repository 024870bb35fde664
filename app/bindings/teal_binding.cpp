/*
 * Puts together the Teal file access from the library's function table, the Sorrel time splitter
 * and a code page, and provides the helpers its readers share: clearing the info records, opening
 * a file through the library with a close bound to scope, and turning library text buffers into
 * filtered strings.
 */
#include "app/bindings/teal_binding.h"

#include "app/bindings/text_filters.h"

namespace qm::bindings {

DllTealFileAccess::DllTealFileAccess(services::ProgramContext& context, TealFunctions functions,
                                     SorrelToDateTime toDateTime, platform::CodePage codePage)
    : context_(context), functions_(std::move(functions)), toDateTime_(std::move(toDateTime)), codePage_(codePage) {}

void DllTealFileAccess::ClearTealInfo(RecorderFileInfo& info, RecorderBatchInfo& batch) {
  // Both records go back to their value-initialised state, so nothing left from an earlier file
  // shows through.
  info = {};
  batch = {};
}

ScopedReader DllTealFileAccess::reader(std::uint32_t hFile, const std::string& FileName) const {
  // Paths are handed over as the file system's bytes.
  return ScopedReader(
      hFile,
      [&](std::uint32_t& handle) {
        std::int32_t blockMask = 0;
        // The block mask the library reports is thrown away; only the status and the handle count.
        return functions_.DllTealopenReadFile(FileName.c_str(), &blockMask, &handle);
      },
      [this](std::uint32_t handle) { functions_.DllTealcloseReadFile(handle); });
}

std::string DllTealFileAccess::filtered(const LibraryText& buffer) {
  // Text is decoded with the access's code page first, then passed through the text-set filter.
  return fkt_StrFilter(context_, buffer.decoded(codePage_), kTextSet, true, kTextCompare);
}

std::string DllTealFileAccess::trimmedFiltered(const LibraryText& buffer) { return trimmedBlanks(filtered(buffer)); }

}  // namespace qm::bindings
