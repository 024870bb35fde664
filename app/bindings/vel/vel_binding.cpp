/*
 * Builds the Vel converter, handing its BindingCore the open and close calls of the stored library
 * function table.
 */
#include "app/bindings/vel/vel_binding.h"

namespace qm::bindings {

// The lambdas reach functions_ through this, and functions_ is set only after the base has been
// built.
DllVelFileAccess::DllVelFileAccess(services::ProgramContext& context, VelFunctions functions,
                                   platform::CodePage codePage)
    : BindingCore(
          context, codePage,
          [this](const char* path, std::uint32_t& handle) { return functions_.DllVelopenReadFile(path, &handle); },
          [this](std::uint32_t handle) { functions_.DllVelcloseReadFile(handle); }),
      functions_(std::move(functions)) {}

}  // namespace qm::bindings
