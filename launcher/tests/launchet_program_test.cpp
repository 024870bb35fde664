// The Launchet program itself, copied into a program folder of its own with
// a Launchet.ini that keeps it invisible.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files/file_replace.h"
#include "testsupport/command_output.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_dir.h"

namespace qm::launchet {
namespace {

namespace fs = std::filesystem;

class LaunchetProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(fs::path(QM_PROGRAM_DIR) / "Launchet", program_);
    ASSERT_TRUE(platform::writeFileAtomically(
        dir_ / "Launchet.ini",
        "[info]\nfile=" + (dir_ / "missing.pdf").string() + "\n[TrueOrFalse]\nLaunchet_unvisible=TRUE\n"));
  }
  testsupport::CommandOutput run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), program_.string());
    return testsupport::runCommand(arguments, std::chrono::seconds(60));
  }

  testsupport::TempDir dir_;
  const fs::path program_ = dir_ / "Launchet";
  const testsupport::ScopedEnv platform_{"QT_QPA_PLATFORM", "offscreen"};
};

TEST_F(LaunchetProgram, InvisibleLauncherEndsAfterItsAttempt) {
  // Neither the failed start nor a window holds it: it ends at once, with 0.
  const auto result = run({});
  EXPECT_EQ(0, result.status) << result.text;
}

TEST_F(LaunchetProgram, EveryArgumentIsTheLaunchers) {
  // Qt would take these as its own and end the program on a platform it cannot load.
  const auto result = run({"-platform", "nonexistent"});
  EXPECT_EQ(0, result.status) << result.text;
}

}  // namespace
}  // namespace qm::launchet
