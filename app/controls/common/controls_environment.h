// What the controls take from the program: the screen's resolution, the
// stores of the form extender, the document opener and the program folder,
// and the show value the process was started with. The program builds it
// from its context; tests build it from fakes.
#pragma once

#include <cstdint>
#include <string>

#include "app/services/helpers/twips.h"
#include "platform/desktop/document_opener.h"
#include "platform/settings/registry_store.h"

namespace qm::services {
struct ProgramContext;
}

namespace qm::controls {

struct ControlsEnvironment {
  services::ScreenResolution screen;
  // The INI file of the extender's stored positions: the program's own option
  // file name, also while the options come from another file.
  std::string iniStorePath;
  platform::RegistryStore& userStore;  // per-user settings
  platform::DocumentOpener& documentOpener;
  std::string programFolder;
  // The window show value of the start (1 normal, 3 maximised, 0 hidden, ...).
  std::int32_t startupShowValue = 1;
};

// The environment of the running program; it refers to the context's
// services, so the context must outlive it.
ControlsEnvironment controlsEnvironment(services::ProgramContext& context);

}  // namespace qm::controls
