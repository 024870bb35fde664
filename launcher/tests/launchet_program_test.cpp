// The Launchet program itself, copied into a program folder of its own.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/file_replace.h"
#include "testsupport/command_output.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_dir.h"

namespace qm::launchet {
namespace {

namespace fs = std::filesystem;

TEST(LaunchetProgram, InvisibleLauncherEndsWithoutWindowAfterItsAttempt) {
  testsupport::TempDir dir;
  const fs::path program = dir / "Launchet";
  fs::copy_file(fs::path(QM_PROGRAM_DIR) / "Launchet", program);
  ASSERT_TRUE(platform::writeFileAtomically(
      dir / "Launchet.ini", "[info]\nfile=" + (dir / "missing.pdf").string() + "\n[TrueOrFalse]\nLaunchet_unvisible=TRUE\n"));
  const testsupport::ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
  // Neither the file nor the window holds it: it ends at once, with 0.
  const auto result = testsupport::runCommand({program.string()}, std::chrono::seconds(60));
  EXPECT_EQ(0, result.status) << result.text;
}

}  // namespace
}  // namespace qm::launchet
