/*
 * Builds the controls' environment from the program context. It takes the screen, the option file
 * path from clsINI, the registry store and document opener by reference, the program folder, and
 * show value 1.
 */
#include "app/controls/common/controls_environment.h"

#include "app/services/ini_registry/cls_ini.h"
#include "app/services/program/program_context.h"

namespace qm::controls {

ControlsEnvironment controlsEnvironment(services::ProgramContext& context) {
  return ControlsEnvironment{context.screen,
                             services::clsINI(context.program).INIFile(),
                             *context.platformServices.registry,
                             *context.platformServices.documentOpener,
                             context.program.folder,
                             1};
}

}  // namespace qm::controls
