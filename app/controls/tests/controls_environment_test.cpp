/*
 * Checks that the controls' environment is derived from the program context. In a debug start with
 * its own option file, the INI store is still the program folder's usual INI file. The program
 * folder and a show value of 1 are passed through. The user store is the very registry object of
 * the platform services, not a copy.
 */
#include "app/controls/common/controls_environment.h"

#include <gtest/gtest.h>

#include "app/services/program/tests/test_context.h"

namespace qm::controls {
namespace {

TEST(ControlsEnvironment, TakesTheProgramsOwnIniFileAndShowsNormal) {
  services::TestContext context;
  context->startup.DEBUG = true;
  context->startup.optionfilepath = context.folder() + "/QuillmarkDEBUG.ini";

  const ControlsEnvironment environment = controlsEnvironment(*context);
  EXPECT_EQ(context.folder() + "/Quillmark.ini", environment.iniStorePath);
  EXPECT_EQ(context.folder(), environment.programFolder);
  EXPECT_EQ(1, environment.startupShowValue);
  // Comparing addresses proves the environment refers to the context's registry rather than
  // holding its own.
  EXPECT_EQ(context->platformServices.registry.get(), &environment.userStore);
}

}  // namespace
}  // namespace qm::controls
