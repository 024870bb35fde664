// The controls' environment on the services' test context: a fresh program
// folder, its INI store and registry file there, a recording document opener,
// 96 dots per inch and show value 1.
#pragma once

#include "app/controls/common/controls_environment.h"
#include "app/services/program/tests/test_context.h"

namespace qm::controls {

struct ControlsTestEnvironment {
  services::TestContext context;
  ControlsEnvironment environment = controlsEnvironment(*context);
};

}  // namespace qm::controls
