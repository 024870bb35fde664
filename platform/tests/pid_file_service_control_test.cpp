// The pid-file back-end with a stand-in service program.
#include "platform/service_control/pid_file_service_control.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/files/file_replace.h"
#include "platform/service_control/service_instance.h"
#include "testsupport/eventually.h"
#include "testsupport/temp_dir.h"

namespace qm::platform {
namespace {

using testsupport::eventually;
using testsupport::TempDir;

// The service runs on its own: its state is looked at until it is the one
// expected (on a loaded machine a start can take seconds).
bool statusBecomes(ServiceControl& control, int expected) {
  return eventually([&] { return control.status() == expected; });
}

TEST(PidFileServiceControl, InstallStartStopRemoveCycle) {
  TempDir program;
  std::filesystem::copy_file(QM_FAKE_QMARKSVC, program / "QmarkSvc");
  PidFileServiceControl control(program.path());

  EXPECT_EQ(service_result::kNotInstalled, control.queryConfig());
  EXPECT_EQ(service_state::kUnknown, control.status());
  EXPECT_EQ(service_result::kNotInstalled, control.start());
  ASSERT_EQ(service_result::kSuccess, control.install());
  EXPECT_EQ("\"" + (program / "QmarkSvc").string() + "\"\nService program for Brumholt Quillmark.\n",
            readWholeFile(control.registrationFile()));
  EXPECT_EQ(service_result::kExists, control.install());
  EXPECT_EQ(service_result::kSuccess, control.queryConfig());
  EXPECT_EQ(service_state::kStopped, control.status());

  ASSERT_EQ(service_result::kSuccess, control.start());
  EXPECT_TRUE(statusBecomes(control, service_state::kRunning));
  EXPECT_EQ(service_result::kAlreadyRunning, control.start());
  EXPECT_EQ(service_result::kSuccess, control.stop());
  EXPECT_TRUE(statusBecomes(control, service_state::kStopped));
  EXPECT_EQ("1", readWholeFile(ServiceInstance::stateFile(program.path())).value_or("").substr(0, 1));
  // It says "stopped" just before it ends and lets go of its lock: on a
  // loaded machine a stop can still find it then.
  EXPECT_TRUE(eventually([&] { return !ServiceInstance::holder(program.path()); }));
  EXPECT_EQ(service_result::kNotActive, control.stop());

  EXPECT_EQ(service_result::kSuccess, control.remove());
  EXPECT_EQ(service_result::kNotInstalled, control.queryConfig());
  EXPECT_EQ(service_result::kNotInstalled, control.remove());
}

TEST(PidFileServiceControl, RemoveStopsARunningService) {
  TempDir program;
  std::filesystem::copy_file(QM_FAKE_QMARKSVC, program / "QmarkSvc");
  PidFileServiceControl control(program.path());
  ASSERT_EQ(service_result::kSuccess, control.install());
  ASSERT_EQ(service_result::kSuccess, control.start());
  ASSERT_TRUE(statusBecomes(control, service_state::kRunning));

  EXPECT_EQ(service_result::kSuccess, control.remove());
  EXPECT_FALSE(std::filesystem::exists(control.registrationFile()));
  EXPECT_TRUE(eventually([&] { return !ServiceInstance::holder(program.path()); }));
}

// Files left by a service that crashed, or by an earlier run of this one.
TEST(PidFileServiceControl, LeftFilesWithoutALockReadAsStopped) {
  TempDir program;
  PidFileServiceControl control(program.path());
  ASSERT_EQ(service_result::kSuccess, control.install());
  ASSERT_TRUE(writeFileAtomically(ServiceInstance::lockFile(program.path()), std::to_string(::getpid()) + "\n"));
  ASSERT_TRUE(writeFileAtomically(ServiceInstance::stateFile(program.path()), "4 " + std::to_string(::getpid())));
  EXPECT_EQ(service_state::kStopped, control.status());
  EXPECT_EQ(service_result::kNotActive, control.stop());
}

TEST(PidFileServiceControl, StartFailures) {
  TempDir program;
  PidFileServiceControl control(program.path());
  ASSERT_EQ(service_result::kSuccess, control.install());
  EXPECT_EQ(service_result::kFileNotFound, control.start());
  ASSERT_TRUE(writeFileAtomically(program / "QmarkSvc", "#!/bin/sh\n"));
  EXPECT_EQ(service_result::kAccessDenied, control.start());
  EXPECT_EQ(service_state::kStopped, control.status());
}

TEST(PidFileServiceControl, AFolderItCannotWriteRefusesTheInstall) {
  TempDir dir;
  PidFileServiceControl control(dir / "missing");
  EXPECT_EQ(service_result::kAccessDenied, control.install());
  EXPECT_EQ(service_result::kNotInstalled, control.queryConfig());
}

}  // namespace
}  // namespace qm::platform
