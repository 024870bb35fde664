// The program QmarkSvc itself, in a program folder of its own with
// fake_quillmark as its main program: the start check, the single instance,
// the states it reports and its stop.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/process/child_process.h"
#include "platform/files/file_replace.h"
#include "platform/service_control/service_instance.h"
#include "service/tests/fake_runs.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_dir.h"

namespace qm::service {
namespace {

namespace fs = std::filesystem;
using platform::GroupChild;
using testsupport::eventually;
using testsupport::ScopedEnv;

std::string readText(const fs::path& path) { return platform::readWholeFile(path).value_or(""); }

class ServiceHost : public ::testing::Test {
 protected:
  ServiceHost() {
    // runs receives fake_quillmark's records through FAKE_QUILLMARK_RECORD.
    for (const char* name : {"program", "in", "runs"}) fs::create_directories(dir_ / name);
    fs::copy_file(fs::path(QM_PROGRAM_DIR) / "QmarkSvc", program() / "QmarkSvc");
    // fake_quillmark takes the main program's name, so every run the service starts is recorded.
    fs::copy_file(QM_FAKE_QUILLMARK, program() / "Quillmark");
  }

  fs::path program() const { return dir_ / "program"; }
  fs::path source() const { return dir_ / "in"; }
  void writeOptions(const std::string& text) {
    ASSERT_TRUE(platform::writeFileAtomically(program() / "Quillmark.ini", text));
  }
  // A recording written an hour ago, past the settle time.
  void sourceFile(const std::string& name) {
    ASSERT_TRUE(platform::writeFileAtomically(source() / name, "data"));
    fs::last_write_time(source() / name, fs::file_time_type::clock::now() - std::chrono::hours(1));
  }
  std::unique_ptr<GroupChild> startService() {
    int error = 0;
    // --service is the switch without which QmarkSvc refuses to run, as the first test shows.
    auto child = GroupChild::start({(program() / "QmarkSvc").string(), {"--service"}}, error);
    EXPECT_EQ(0, error);
    return child;
  }
  int endOf(GroupChild& child) {
    // Waits up to the patience limit, then reaps the child and returns its exit status.
    EXPECT_TRUE(child.waitEnd(GroupChild::Clock::now() + testsupport::kPatience));
    return child.reap();
  }

  testsupport::TempDir dir_;
  // Declared after dir_, whose path it uses.
  ScopedEnv runs_{"FAKE_QUILLMARK_RECORD", (dir_ / "runs").string()};
};

TEST_F(ServiceHost, WithoutTheServiceSwitchItSaysSoAndEnds) {
  const auto run = platform::runCommand({(program() / "QmarkSvc").string(), {}});
  // Exit status 1 with the message, and neither a state file nor an option file is written.
  EXPECT_EQ(1, run.exitStatus);
  EXPECT_NE(std::string::npos, run.output.find("This program must be started as a service.\n")) << run.output;
  EXPECT_FALSE(fs::exists(platform::ServiceInstance::stateFile(program())));
  EXPECT_FALSE(fs::exists(program() / "Quillmark.ini"));
}

TEST_F(ServiceHost, ASecondCopyEndsAtOnceTouchingNothing) {
  // The test holds the instance itself, so the started copy finds itself second.
  const auto held = platform::ServiceInstance::acquire(program());
  ASSERT_TRUE(held);
  // Only looked at from outside: closing any descriptor of the lock file would drop our lock.
  const auto before = fs::last_write_time(platform::ServiceInstance::lockFile(program()));
  const auto run = platform::runCommand({(program() / "QmarkSvc").string(), {"--service"}});
  EXPECT_EQ(0, run.exitStatus);
  EXPECT_EQ("", run.output);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(program())) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  // Besides the two programs only QmarkSvc.pid exists, and its time is unchanged below: the second
  // copy wrote nothing.
  EXPECT_EQ((std::vector<std::string>{"QmarkSvc", "QmarkSvc.pid", "Quillmark"}), names);
  EXPECT_EQ(before, fs::last_write_time(platform::ServiceInstance::lockFile(program())));
}

TEST_F(ServiceHost, ReportsReadyAndStoppingToTheNotificationSocket) {
  NotifySocket socket(dir_.path());
  const ScopedEnv notify("NOTIFY_SOCKET", socket.path());
  writeOptions("[start]\r\nsheduler=6\r\n[file]\r\nsourcepath=" + source().string() + "\r\n");
  auto service = startService();
  ASSERT_TRUE(service);
  EXPECT_EQ("READY=1", socket.receive());
  const auto running = platform::ServiceInstance::readState(program());
  ASSERT_TRUE(running);
  EXPECT_EQ(4, running->state);
  EXPECT_EQ(service->pid(), running->pid);

  // SIGHUP asks for the state again.
  ASSERT_EQ(0, ::kill(service->pid(), SIGHUP));
  EXPECT_EQ("READY=1", socket.receive());

  ASSERT_EQ(0, ::kill(service->pid(), SIGTERM));
  EXPECT_EQ("STOPPING=1", socket.receive());
  EXPECT_EQ(0, endOf(*service));
  EXPECT_EQ(1, platform::ServiceInstance::readState(program())->state);
  // Once the service has ended, no process holds the instance.
  EXPECT_FALSE(platform::ServiceInstance::holder(program()));
}

// A stop waits for the run in hand; the other files wait for the next start.
TEST_F(ServiceHost, AStopDuringTheFirstOfThreeRunsEndsAfterThatRun) {
  for (const char* name : {"a.qnd", "b.qnd", "c.qnd"}) sourceFile(name);
  NotifySocket socket(dir_.path());
  const ScopedEnv notify("NOTIFY_SOCKET", socket.path());
  // Each fake run takes 1 s, so the stop arrives while the first run is still going.
  const ScopedEnv sleep("FAKE_QUILLMARK_SLEEP_MS", "1000");
  writeOptions("[start]\r\nsheduler=6\r\nfiletyp=1\r\n[file]\r\nsourcepath=" + source().string() +
               "\r\n[Service]\r\nTimeOutCountSec=30\r\n");
  auto service = startService();
  ASSERT_TRUE(service);
  EXPECT_EQ("READY=1", socket.receive());
  // The test waits for the first run's record, so SIGTERM comes during that run.
  ASSERT_TRUE(eventually([&] { return !fakeRuns(dir_ / "runs").empty(); }));
  ASSERT_EQ(0, ::kill(service->pid(), SIGTERM));
  EXPECT_EQ("STOPPING=1", socket.receive());
  const auto extend = socket.receive();
  ASSERT_TRUE(extend);
  EXPECT_EQ(0u, extend->find("EXTEND_TIMEOUT_USEC="));
  // The 20-character prefix "EXTEND_TIMEOUT_USEC=" is skipped; the rest is the microseconds a stop
  // may still take.
  const long long extra = std::stoll(extend->substr(20));
  EXPECT_GT(extra, 10'000'000);  // at least the margin
  EXPECT_LE(extra, 43'000'000);  // the rest of the 30 s time-out, the grace and the margin
  EXPECT_EQ(0, endOf(*service));

  const auto runs = fakeRuns(dir_ / "runs");
  // Only a.qnd ran; b.qnd and c.qnd stay for the next start.
  ASSERT_EQ(1u, runs.size());
  EXPECT_EQ("/SOURCE:" + (source() / "a.qnd").string(), runs[0].arguments.at(1));
  EXPECT_EQ(1, platform::ServiceInstance::readState(program())->state);
  const auto log = readText(program() / "error.log");
  // A single newline: only that run's line and no forced-termination line, since the run ended
  // before its time-out.
  EXPECT_EQ(1, std::count(log.begin(), log.end(), '\n')) << log;
}

}  // namespace
}  // namespace qm::service
