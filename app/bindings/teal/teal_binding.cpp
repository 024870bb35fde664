/*
 * Hands the shared binding core the Teal library's open and close calls, and keeps the library
 * functions and a date converter for later reads.
 */
#include "app/bindings/teal/teal_binding.h"

namespace qm::bindings {

DllTealFileAccess::DllTealFileAccess(services::ProgramContext& context, TealFunctions functions,
                                     SorrelToDateTime toDateTime, platform::CodePage codePage)
    : BindingCore(
          context, codePage,
          [this](const char* path, std::uint32_t& handle) {
            // The open call also reports a block mask, which is dropped here.
            std::int32_t blockMask = 0;
            return functions_.DllTealopenReadFile(path, &blockMask, &handle);
          },
          [this](std::uint32_t handle) { functions_.DllTealcloseReadFile(handle); }),
      functions_(std::move(functions)),
      toDateTime_(std::move(toDateTime)) {}

void DllTealFileAccess::ClearTealInfo(RecorderFileInfo& info, RecorderBatchInfo& batch) {
  info = {};
  batch = {};
}

}  // namespace qm::bindings
