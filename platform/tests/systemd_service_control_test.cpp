// The systemd back-end against a stub systemctl, and its unit against
// systemd's own check.
#include "platform/service_control/systemd_service_control.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/process/child_process.h"
#include "platform/files/file_replace.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_dir.h"

namespace qm::platform {
namespace {

using testsupport::ScopedEnv;
using testsupport::TempDir;

// This is the exact argument line the stub records for each state query. --no-ask-password keeps
// systemctl from prompting for a password.
const std::string kShow = "--no-ask-password show -p LoadState -p ActiveState QuillmarkSvc.service";

// A program folder, a unit folder and the stub systemctl first in PATH.
class SystemdServiceControlTest : public ::testing::Test {
 protected:
  // The stub folder comes before the inherited PATH, so a bare "systemctl" resolves to the stub.
  // SYSTEMCTL_STUB gives the stub the folder for its answer files and its call record.
  SystemdServiceControlTest()
      : path_("PATH", std::string(QM_STUB_SYSTEMCTL_DIR) + ":" + std::getenv("PATH")),
        stub_("SYSTEMCTL_STUB", (dir_ / "stub").string()) {
    std::filesystem::create_directories(dir_ / "stub");
    std::filesystem::create_directories(program());
    std::filesystem::create_directories(units());
  }

  std::filesystem::path program() const { return dir_ / "program"; }
  std::filesystem::path units() const { return dir_ / "units"; }
  std::filesystem::path unitFile() const { return units() / "QuillmarkSvc.service"; }

  // The reply to "show" uses systemctl's key=value form, one property per line.
  void answerShow(const std::string& loadState, const std::string& activeState) {
    ASSERT_TRUE(writeFileAtomically(dir_ / "stub" / "show",
                                    "LoadState=" + loadState + "\nActiveState=" + activeState + "\n"));
  }
  // With a refusal message in place, the tests expect each control call to turn that message into
  // a result code instead of reading "show".
  void refuse(const std::string& message) { ASSERT_TRUE(writeFileAtomically(dir_ / "stub" / "refuse", message)); }

  // The calls since the last look, one line each.
  std::vector<std::string> calls() {
    // Removing the record after reading it makes each calls() return only the calls made since the
    // previous one. A missing record gives an empty list.
    const auto text = readWholeFile(dir_ / "stub" / "calls").value_or("");
    std::filesystem::remove(dir_ / "stub" / "calls");
    std::vector<std::string> lines;
    // Only lines ended by '\n' are taken, so "a\nb\n" gives {"a", "b"} and any text after the last
    // newline is dropped.
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
      lines.push_back(text.substr(at, end - at));
    }
    return lines;
  }

  // Members are built in declaration order. dir_ comes before path_ and stub_, so stub_'s
  // initializer can already use dir_'s path; moving this field below them would read an unbuilt
  // TempDir.
  TempDir dir_;
  ScopedEnv path_;
  ScopedEnv stub_;
};

TEST(SystemdUnitText, QuotesTheProgramAndDoublesPercentSigns) {
  // The folder holds a space, a "%h" and a "$HOME", all of which systemd would otherwise read
  // specially. The expected unit text is kept in a test data file.
  const auto text = systemdUnitText("/opt/Quill mark/100%h $HOME", "quill");
  ASSERT_TRUE(text);
  EXPECT_EQ(readWholeFile(std::filesystem::path(QM_PLATFORM_TEST_DATA) / "unit_text.service"), *text);
  // An empty user name gives a unit without a User= line.
  const auto asRoot = systemdUnitText("/opt/qm", "");
  EXPECT_EQ(std::string::npos, asRoot->find("User="));
  // The state folder for the runs' records comes with every account.
  EXPECT_NE(std::string::npos, asRoot->find("\nStateDirectory=quillmark\nStateDirectoryMode=0700\n"));
}

TEST(SystemdUnitText, RefusesFoldersSystemdCannotTake) {
  // Each of these makes systemdUnitText return nothing: quote marks, a backslash, a newline, a
  // tab, DEL, a lone byte that is not valid UTF-8, and a relative path.
  for (const std::string folder : {"/opt/a\"b", "/opt/a'b", "/opt/a\\b", "/opt/a\nb", "/opt/a\tb", "/opt/a\x7f",
                                   "/opt/a\xff", "relative/folder"}) {
    SCOPED_TRACE(folder);
    EXPECT_FALSE(systemdUnitText(folder, ""));
  }
  // The two escaped bytes form one valid UTF-8 sequence, so non-ASCII names are accepted. The
  // literal is split because a hex escape would otherwise run on into the "b" that follows.
  EXPECT_TRUE(systemdUnitText("/opt/Brumholt \xc3\x9c" "bersicht", ""));
}

TEST_F(SystemdServiceControlTest, StatesFromTheUnitsActiveState) {
  SystemdServiceControl control(program(), units());
  const struct {
    const char* loadState;
    const char* activeState;
    int expected;
  } cases[] = {
      {"not-found", "inactive", service_state::kUnknown}, {"loaded", "activating", service_state::kStartPending},
      {"loaded", "active", service_state::kRunning},      {"loaded", "deactivating", service_state::kStopPending},
      {"loaded", "inactive", service_state::kStopped},    {"loaded", "failed", service_state::kStopped},
  };
  // A "not-found" load state gives kUnknown whatever the active state. Among loaded units,
  // "failed" counts as stopped just like "inactive".
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.loadState) + " " + c.activeState);
    answerShow(c.loadState, c.activeState);
    EXPECT_EQ(c.expected, control.status());
    // Each status() call makes exactly one show query and nothing else.
    EXPECT_EQ(std::vector<std::string>{kShow}, calls());
  }
}

TEST_F(SystemdServiceControlTest, NotInstalled) {
  SystemdServiceControl control(program(), units());
  answerShow("not-found", "inactive");
  EXPECT_EQ(service_result::kNotInstalled, control.queryConfig());
  EXPECT_EQ(service_result::kNotInstalled, control.start());
  EXPECT_EQ(service_result::kNotInstalled, control.stop());
  EXPECT_EQ(service_result::kNotInstalled, control.remove());
  // Each operation asks for the state once and stops at "not-found", so four calls leave four show
  // lines.
  EXPECT_EQ(std::vector<std::string>(4, kShow), calls());
}

TEST_F(SystemdServiceControlTest, InstallWritesTheUnitReloadsAndEnables) {
  SystemdServiceControl control(program(), units());
  answerShow("not-found", "inactive");
  ASSERT_EQ(service_result::kSuccess, control.install());
  // The unit is written after the query, then systemd reloads its units, then the unit is enabled,
  // in that order.
  EXPECT_EQ((std::vector<std::string>{kShow, "--no-ask-password daemon-reload",
                                      "--no-ask-password enable QuillmarkSvc.service"}),
            calls());
  const auto unit = readWholeFile(unitFile());
  ASSERT_TRUE(unit);
  // The folder is ours: root runs it without a User= line.
  const passwd* self = ::getpwuid(::geteuid());
  ASSERT_NE(nullptr, self);
  // When not running as root, the unit gets a User= line with the current account's name.
  EXPECT_EQ(systemdUnitText(program(), ::geteuid() == 0 ? "" : self->pw_name), unit);
  // ExecStart names the program inside the program folder, quoted in full, with --service.
  EXPECT_NE(std::string::npos, unit->find("ExecStart=\"" + (program() / "QmarkSvc").string() + "\" --service\n"));

  // Installed: nothing more is written or called.
  answerShow("loaded", "inactive");
  ASSERT_TRUE(writeFileAtomically(unitFile(), "kept"));
  // Overwriting the unit with "kept" first shows that install on a loaded unit returns kExists and
  // leaves the file as it is.
  EXPECT_EQ(service_result::kExists, control.install());
  EXPECT_EQ(std::vector<std::string>{kShow}, calls());
  EXPECT_EQ("kept", readWholeFile(unitFile()));
}

TEST_F(SystemdServiceControlTest, AFolderSystemdCannotTakeInstallsNothing) {
  std::filesystem::create_directories(dir_ / "a\"b");
  // The folder name holds a quote. install rejects it before asking systemctl anything, so no call
  // is recorded and no unit file appears.
  SystemdServiceControl control(dir_ / "a\"b", units());
  answerShow("not-found", "inactive");
  EXPECT_EQ(service_result::kInvalidName, control.install());
  EXPECT_TRUE(calls().empty());
  EXPECT_TRUE(std::filesystem::is_empty(units()));
}

TEST_F(SystemdServiceControlTest, AUnitFolderItCannotWriteRefusesTheInstall) {
  // The unit folder "no-units" is never created, so writing the unit fails after the state query
  // and install reports kAccessDenied.
  SystemdServiceControl control(program(), dir_ / "no-units");
  answerShow("not-found", "inactive");
  EXPECT_EQ(service_result::kAccessDenied, control.install());
  EXPECT_EQ(std::vector<std::string>{kShow}, calls());
}

TEST_F(SystemdServiceControlTest, StartAndStopAskWithoutWaiting) {
  SystemdServiceControl control(program(), units());
  // --no-block makes systemctl queue the job and return without waiting for it to finish.
  const std::string start = "--no-ask-password start --no-block QuillmarkSvc.service";
  const std::string stop = "--no-ask-password stop --no-block QuillmarkSvc.service";
  const struct {
    const char* activeState;
    int startResult;
    std::vector<std::string> startCalls;
    int stopResult;
    std::vector<std::string> stopCalls;
  } cases[] = {
      {"inactive", 0, {kShow, start}, service_result::kNotActive, {kShow}},
      {"failed", 0, {kShow, start}, service_result::kNotActive, {kShow}},
      {"active", service_result::kAlreadyRunning, {kShow}, 0, {kShow, stop}},
      {"activating", service_result::kAlreadyRunning, {kShow}, 0, {kShow, stop}},
  };
  // start acts only from "inactive" or "failed"; from "active" or "activating" it returns
  // kAlreadyRunning after the query alone. stop acts only from the latter two and otherwise
  // returns kNotActive.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.activeState);
    answerShow("loaded", c.activeState);
    EXPECT_EQ(c.startResult, control.start());
    EXPECT_EQ(c.startCalls, calls());
    EXPECT_EQ(c.stopResult, control.stop());
    EXPECT_EQ(c.stopCalls, calls());
  }
}

TEST_F(SystemdServiceControlTest, RemoveStopsDisablesDeletesAndReloads) {
  SystemdServiceControl control(program(), units());
  answerShow("loaded", "active");
  ASSERT_TRUE(writeFileAtomically(unitFile(), "unit"));
  // Removing an active unit goes stop, disable, delete the unit file, then daemon-reload.
  EXPECT_EQ(service_result::kSuccess, control.remove());
  EXPECT_EQ((std::vector<std::string>{kShow, "--no-ask-password stop --no-block QuillmarkSvc.service",
                                      "--no-ask-password disable QuillmarkSvc.service",
                                      "--no-ask-password daemon-reload"}),
            calls());
  EXPECT_FALSE(std::filesystem::exists(unitFile()));
}

TEST_F(SystemdServiceControlTest, RefusalsAndAMissingSystemctl) {
  SystemdServiceControl control(program(), units());
  answerShow("loaded", "active");
  const struct {
    const char* message;
    int expected;
  } cases[] = {
      {"Failed to connect to bus: Access denied\n", service_result::kAccessDenied},
      {"Failed to start QuillmarkSvc.service: Interactive authentication required.\n", service_result::kAccessDenied},
      {"Failed to connect to bus: No such file or directory\n", service_result::kGeneralFailure},
  };
  // Both an access-denied bus error and a request for interactive authentication map to
  // kAccessDenied; any other refusal maps to kGeneralFailure. status gives kUnknown either way,
  // and install writes no unit.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    refuse(c.message);
    EXPECT_EQ(c.expected, control.queryConfig());
    EXPECT_EQ(service_state::kUnknown, control.status());
    EXPECT_EQ(c.expected, control.start());
    EXPECT_EQ(c.expected, control.install());
  }
  EXPECT_TRUE(std::filesystem::is_empty(units()));

  // PATH now holds only the stub's data folder, which has no systemctl program, so starting it
  // fails and queries and install report kFileNotFound.
  const ScopedEnv noSystemctl("PATH", (dir_ / "stub").string());
  EXPECT_EQ(service_result::kFileNotFound, control.queryConfig());
  EXPECT_EQ(service_state::kUnknown, control.status());
  EXPECT_EQ(service_result::kFileNotFound, control.install());
}

// The unit as installed passes systemd's own check, which also finds the
// program through the quoting and the doubled "%" ("%h" would be the home).
TEST_F(SystemdServiceControlTest, InstalledUnitPassesSystemdVerify) {
  // A space, "%h" and "$HOME" in the folder name exercise both the quoting and the "%" doubling in
  // a real unit.
  const auto folder = dir_ / "Quill mark 100%h $HOME";
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(writeFileAtomically(folder / "QmarkSvc", "#!/bin/sh\nexit 0\n"));
  ASSERT_EQ(0, ::chmod((folder / "QmarkSvc").c_str(), 0755));
  SystemdServiceControl control(folder, units());
  answerShow("not-found", "inactive");
  ASSERT_EQ(service_result::kSuccess, control.install());

  const auto verify = runCommand({"systemd-analyze", {"verify", unitFile().string()}});
  // A nonzero startError means systemd-analyze could not be started at all, which is separate from
  // the unit failing the check.
  ASSERT_EQ(0, verify.startError) << "systemd-analyze is missing (scripts/setup installs systemd)";
  EXPECT_EQ(0, verify.exitStatus) << verify.output;

  std::filesystem::remove(folder / "QmarkSvc");
  // With the program gone, verify fails. This shows it really resolved the quoted, "%"-doubled
  // path to the program.
  EXPECT_NE(0, runCommand({"systemd-analyze", {"verify", unitFile().string()}}).exitStatus);
}

}  // namespace
}  // namespace qm::platform
