/*
 * Builds the Lumo file access on BindingCore. BindingCore gets an opener and a closer that reach
 * the library's open and close entries through functions_, which the constructor moves in.
 */
#include "app/bindings/lumo/lumo_binding.h"

namespace qm::bindings {

DllLumoFileAccess::DllLumoFileAccess(services::ProgramContext& context, LumoFunctions functions,
                                     platform::CodePage codePage)
    : BindingCore(
          context, codePage,
          [this](const char* path, std::uint32_t& handle) { return functions_.DllLumoopenReadFile(path, &handle); },
          [this](std::uint32_t handle) { functions_.DllLumocloseReadFile(handle); }),
      functions_(std::move(functions)) {}

}  // namespace qm::bindings
