// Starting the opener program with an argument list.
#include "platform/desktop/xdg_open_launcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/files/file_replace.h"
#include "testsupport/eventually.h"
#include "testsupport/temp_dir.h"

namespace qm::platform {
namespace {

using testsupport::TempDir;

// A stand-in opener that records its arguments, one a line, and its folder.
std::filesystem::path stubOpener(const TempDir& dir) {
  const auto script = dir / "opener";
  const std::string record = (dir / "record").string();
  // The script prints its working folder, then each argument on its own line. It writes to a .tmp
  // file and renames it into place, so the reader never sees a partly written record.
  EXPECT_TRUE(writeFileAtomically(script, "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" +
                                              record + ".tmp' && mv '" + record + ".tmp' '" + record + "'\n"));
  EXPECT_EQ(0, ::chmod(script.c_str(), 0755));
  return script;
}

// The opener runs detached; wait (bounded) for its record.
std::optional<std::string> awaitRecord(const TempDir& dir) {
  std::optional<std::string> record;
  // The record is assigned inside the check, so the last read is what gets returned; if the wait
  // runs out, that can be an empty optional.
  testsupport::eventually([&] { return (record = readWholeFile(dir / "record")).has_value(); });
  return record;
}

TEST(XdgOpenLauncher, PassesTheTargetAsOneArgument) {
  TempDir dir;
  XdgOpenLauncher launcher(stubOpener(dir).string());
  // The target holds spaces, a ";", "$( )" and backticks, which a shell would split or run.
  const std::string target = "/tmp/a b; rm -rf x $(id) `id`.pdf";
  ASSERT_TRUE(launcher.open(target, dir.path().string()));
  // The first line is the working folder passed as open's second argument. The target comes back
  // whole as one line, so no shell handled it.
  EXPECT_EQ(dir.path().string() + "\n" + target + "\n", awaitRecord(dir));
}

TEST(XdgOpenLauncher, TargetLikeAnOptionBecomesAPath) {
  TempDir dir;
  XdgOpenLauncher launcher(stubOpener(dir).string());
  ASSERT_TRUE(launcher.open("--manual", dir.path().string()));
  // A target starting with "-" gets "./" in front, so the opener cannot read it as an option.
  EXPECT_EQ(dir.path().string() + "\n./--manual\n", awaitRecord(dir));
}

TEST(XdgOpenLauncher, MissingOpenerOrFolderFails) {
  TempDir dir;
  // An absent absolute path, a name not found on PATH, and a missing working folder each make open
  // return false.
  EXPECT_FALSE(XdgOpenLauncher((dir / "no-such-opener").string()).open("/tmp", ""));
  EXPECT_FALSE(XdgOpenLauncher("no-such-opener-anywhere").open("/tmp", ""));
  EXPECT_FALSE(XdgOpenLauncher(stubOpener(dir).string()).open("/tmp", (dir / "missing").string()));
}

}  // namespace
}  // namespace qm::platform
