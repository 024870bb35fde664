// The per-file run of the main program, with fake_quillmark as the main
// program: its command, what it is given of the service, the kill timer and
// the run log.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>

#include "app/services/program/tests/test_context.h"
#include "platform/files/file_replace.h"
#include "service/mod_searchroutine.h"
#include "service/mod_shell_and_wait.h"
#include "service/service_record.h"
#include "service/tests/fake_runs.h"
#include "testsupport/scoped_env.h"

namespace qm::service {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::eventually;
using testsupport::ScopedEnv;

constexpr char kStamp[] = "24.05.2024 13:05:09";  // the test context's clock in its regional form

std::string readText(const fs::path& path) { return platform::readWholeFile(path).value_or(""); }

// Ended, or a zombie nobody reaps (a container's first process may not).
bool processGone(pid_t pid) {
  if (::kill(pid, 0) != 0) return errno == ESRCH;
  const auto stat = readText("/proc/" + std::to_string(pid) + "/stat");
  const auto close = stat.rfind(')');
  return stat.empty() || (close != std::string::npos && stat.compare(close + 2, 1, "Z") == 0);
}

// The service's record in a program folder whose Quillmark is fake_quillmark.
class ServiceRun : public ::testing::Test {
 protected:
  ServiceRun() : context_("QmarkSvc"), record_(*context_) {
    fs::copy_file(QM_FAKE_QUILLMARK, folder() / "Quillmark");
    fs::create_directories(folder() / "runs");
    record_.options.optionfilepath = (folder() / "Quillmark.ini").string();
    record_.options.donelistpath = (folder() / "sourcefiledb.dat").string();
  }

  fs::path folder() const { return context_.folder(); }
  // A file found by a scan: there when the run starts.
  std::string source(const std::string& name) const {
    const fs::path path = folder() / "in" / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "QN";
    return path.string();
  }
  std::vector<FakeRun> runs() const { return fakeRuns(folder() / "runs"); }
  std::string runLine(const std::string& path, const std::string& subfolder, const std::string& duration = "00.00.00") {
    return std::string(kStamp) + ", " + kStamp + ", " + duration + " \"" + (folder() / "Quillmark").string() +
           "\" /STARTSFROMSERVICE /SOURCE:" + path + " /SUBFOLDER:" + subfolder + "\r\n";
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> texts;
    for (const auto& entry : context_.log().entries) texts.push_back(entry.strings.front());
    return texts;
  }

  services::TestContext context_;
  ServiceRecord record_;
  ScopedEnv runs_{"FAKE_QUILLMARK_RECORD", (fs::path(context_.folder()) / "runs").string()};
};

TEST_F(ServiceRun, StartsTheMainProgramWithExactArgumentsAndNothingOfTheService) {
  const std::string path = source("a/b/ lead in ner trail .qnd");
  // What a careless start would hand on: a descriptor without close-on-exec and a blocked signal.
  const int leaked = ::open((folder() / "leak").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(leaked, 0);
  sigset_t blocked, before;
  ::sigemptyset(&blocked);
  ::sigaddset(&blocked, SIGTERM);
  ::sigaddset(&blocked, SIGHUP);
  ASSERT_EQ(0, ::pthread_sigmask(SIG_BLOCK, &blocked, &before));
  EXPECT_EQ(0, fkt_convertmain(record_, path, "a/b/"));
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  ::close(leaked);

  const auto all = runs();
  ASSERT_EQ(1u, all.size());
  EXPECT_EQ((std::vector<std::string>{"/STARTSFROMSERVICE", "/SOURCE:" + path, "/SUBFOLDER:a/b/"}),
            all[0].arguments);
  EXPECT_EQ("0 1 2", all[0].fds);
  EXPECT_EQ("0000000000000000", all[0].blocked);
  EXPECT_EQ(all[0].pid, all[0].group);
  EXPECT_EQ(runLine(path, "a/b/"), readText(folder() / "error.log"));
  EXPECT_EQ((std::vector<std::string>{"Convert file:" + path + "\r\nSubfolder:a/b/", "Start Killing timer [120]"}),
            entries());
  EXPECT_FALSE(record_.killTimer.running);
}

TEST_F(ServiceRun, ATimeOutEndsTheWholeGroupAndLogsTheForcedLineAboveTheRunLine) {
  // Left alone, the run would take two minutes.
  const ScopedEnv sleep("FAKE_QUILLMARK_SLEEP_MS", "120000");
  const ScopedEnv grandchild("FAKE_QUILLMARK_GRANDCHILD", (folder() / "grandchild").string());
  constexpr int kAttempts = 5;
  for (const std::int32_t timeOut : {1, 0}) {
    SCOPED_TRACE(timeOut);
    // The kill comes a second after the start. On a loaded machine the fake
    // may not have started its grandchild by then: such a run shows nothing
    // of the grandchild, and is made again.
    std::optional<std::string> grandchildPid;
    for (int attempt = 0; attempt < kAttempts && !grandchildPid; ++attempt) {
      fs::remove(folder() / "grandchild");
      fs::remove(folder() / "error.log");
      context_.log().entries.clear();
      record_.options.TimeOutCountSec = timeOut;
      const auto start = std::chrono::steady_clock::now();
      fkt_convertmain(record_, source("x.qnd"), "");
      const auto took = std::chrono::steady_clock::now() - start;
      EXPECT_LT(took, testsupport::kPatience) << "the kill, not the run's end";
      EXPECT_GE(took, 900ms);
      // The kill time stands under the run line's end-time column.
      EXPECT_EQ(std::string(std::string(kStamp).size() + 2, ' ') + kStamp + ", Forced Termination\r\n" +
                    runLine(source("x.qnd"), ""),
                readText(folder() / "error.log"));
      EXPECT_TRUE(record_.shell.forced);
      EXPECT_EQ("Quillmark was terminated by converting last file.", entries().back());
      EXPECT_EQ(platform::EventType::Warning, context_.log().entries.back().type);
      grandchildPid = platform::readWholeFile(folder() / "grandchild");
    }
    ASSERT_TRUE(grandchildPid) << "in " << kAttempts << " runs the fake never started its grandchild before the kill";
    EXPECT_TRUE(eventually([&] { return processGone(std::stoi(*grandchildPid)); }));
  }
}

TEST_F(ServiceRun, AProgramThatEndsInTimeIsNotForced) {
  const ScopedEnv sleep("FAKE_QUILLMARK_SLEEP_MS", "200");
  // Ample for a start on a loaded machine; the run ends long before.
  record_.options.TimeOutCountSec = 30;
  fkt_convertmain(record_, source("x.qnd"), "");
  EXPECT_FALSE(record_.shell.forced);
  EXPECT_EQ(runLine(source("x.qnd"), ""), readText(folder() / "error.log"));
  EXPECT_FALSE(ForcedTerminate(record_)) << "nothing left to end";
}

TEST_F(ServiceRun, AMissingMainProgramGivesTheRunLineAtOnce) {
  fs::remove(folder() / "Quillmark");
  const auto start = std::chrono::steady_clock::now();
  fkt_convertmain(record_, source("x.qnd"), "s/");
  // Not after the kill time (120 s): at once.
  EXPECT_LT(std::chrono::steady_clock::now() - start, testsupport::kPatience);
  EXPECT_EQ(runLine(source("x.qnd"), "s/"), readText(folder() / "error.log"));
}

TEST_F(ServiceRun, AListedFileRunsOnlyWhenSourcesAreNotKeptAndListed) {
  ASSERT_TRUE(platform::writeFileAtomically(record_.options.donelistpath, "x.qnd    P_x.qnd\r\n"));
  record_.options.binfilemodus = 2;
  fkt_convertmain(record_, source("x.qnd"), "");
  EXPECT_TRUE(runs().empty());
  EXPECT_FALSE(fs::exists(folder() / "error.log"));
  EXPECT_TRUE(entries().empty());

  // A name that only holds a listed one is not listed.
  fkt_convertmain(record_, source("a x.qnd"), "");
  EXPECT_EQ(1u, runs().size());

  record_.options.binfilemodus = 0;
  fkt_convertmain(record_, source("x.qnd"), "");
  EXPECT_EQ(2u, runs().size());
}

TEST_F(ServiceRun, AFileGoneSinceTheScanStartsNoRunAndNoReport) {
  const std::string path = source("x.qnd");
  fs::remove(path);
  for (const double binfilemodus : {0.0, 1.0, 2.0}) {
    record_.options.binfilemodus = binfilemodus;
    fkt_convertmain(record_, path, "");
  }
  EXPECT_TRUE(runs().empty());
  EXPECT_FALSE(fs::exists(folder() / "error.log"));
  EXPECT_TRUE(entries().empty());
}

// What a killed run left on its way stays for that user's next run to take
// back; the user's own hidden folders are searched as any.
TEST_F(ServiceRun, AScanRunsNothingInTheProgramsOwnHiddenNames) {
  const struct {
    const char* path;
    bool run;
  } cases[] = {
      {"sub/a.qnd", true},
      {".qm-passing-0-1-abcdef/b.qnd", false},
      {".qm-arriving-0-1-abcdef/c.qnd", false},
      {".quillmark-0/d.qnd", false},
      {"sub/.quillmark-1000/e.qnd", false},
      {".qm-leaving-0-1-2-3-f.qnd", false},
      {".dot/g.qnd", true},
      {".quillmark-old/h.qnd", true},
  };
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    const std::string path = source(c.path);
    // Settled: written an hour before the context's clock.
    fs::last_write_time(path, fs::file_time_type::clock::from_sys(context_->now() - std::chrono::hours(1)));
    if (c.run) expected.push_back("/SOURCE:" + path);
  }
  record_.options.sourcepath = (folder() / "in").string();
  record_.options.filetyp = 1;
  ASSERT_TRUE(fkt_ScanForFile(record_));

  std::vector<std::string> started;
  for (const auto& run : runs()) {
    ASSERT_EQ(3u, run.arguments.size());
    started.push_back(run.arguments[1]);
  }
  std::sort(expected.begin(), expected.end());
  std::sort(started.begin(), started.end());
  EXPECT_EQ(expected, started);
}

TEST_F(ServiceRun, ALogAboveTheLimitIsKeptAsTheOlderLog) {
  const struct {
    std::size_t size;
    bool kept;
  } cases[] = {{20480, false}, {20481, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    fs::remove(folder() / "error.log.1");
    const std::string old = std::string(c.size - 2, 'o') + "\r\n";
    ASSERT_TRUE(platform::writeFileAtomically(folder() / "error.log", old));
    fkt_convertmain(record_, source("x.qnd"), "");
    if (c.kept) {
      EXPECT_EQ(old, readText(folder() / "error.log.1"));
      EXPECT_EQ(runLine(source("x.qnd"), ""), readText(folder() / "error.log"));
    } else {
      EXPECT_FALSE(fs::exists(folder() / "error.log.1"));
      EXPECT_EQ(old + runLine(source("x.qnd"), ""), readText(folder() / "error.log"));
    }
  }
}

TEST(KillPeriod, SecondsInSixtyFourBitsAtMostTheLongestTimerPeriod) {
  const struct {
    std::int32_t seconds;
    std::int64_t expected;
  } cases[] = {
      {0, 0},
      {460, 460000},
      {2147483, 2147483000},
      {2147484, std::numeric_limits<std::int32_t>::max()},
      {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(c.expected, killPeriod(c.seconds).count());
  }
}

}  // namespace
}  // namespace qm::service
