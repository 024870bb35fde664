// The service with the real programs: QmarkSvc and Quillmark in a program
// folder of their own, controlled as the main program controls it (the
// pid-file back-end here, where systemd does not run), and the unit the
// systemd back-end installs, its ExecStart run as systemd runs it.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/startup/tests/program_folder.h"
#include "platform/process/child_process.h"
#include "platform/files/file_replace.h"
#include "platform/service_control/pid_file_service_control.h"
#include "platform/service_control/service_control.h"
#include "platform/service_control/service_instance.h"
#include "platform/service_control/systemd_service_control.h"
#include "service/tests/fake_runs.h"
#include "testsupport/qn_file_builder.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_dir.h"

namespace qm::service {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::GroupChild;
using testsupport::eventually;
using testsupport::ScopedEnv;
namespace state = platform::service_state;

// A missing or unreadable file reads as empty text, so the checks below see no match instead of
// throwing.
std::string readText(const fs::path& path) { return platform::readWholeFile(path).value_or(""); }

// Two float channels of three one-second scans.
std::vector<std::uint8_t> recording() {
  testsupport::QnFileDescription s;
  // The start and end seconds equal those of the first and third scans below.
  s.startEndTime = {1'716'537'600, 0, 1'716'537'602, 0};
  s.comment = "service test";
  for (std::uint32_t i = 0; i < 2; ++i) {
    testsupport::QnChannelDescription c;
    // These two tags are what the test later looks for in the CSV.
    c.tag = i == 0 ? "TI401" : "PI402";
    c.name = "channel";
    c.unit = "degC";
    c.width = 4;
    c.isFloat = true;
    c.position = i;
    c.word4 = i;
    s.channels.push_back(c);
  }
  testsupport::QnFifoDescription fifo;
  fifo.samplingInterval = 1000;
  for (std::int32_t k = 0; k < 3; ++k) {
    // Each value goes in as the float's bit pattern, so channel 0 holds 40.5, 41.5 and 42.5 and
    // channel 1 holds 1.25 in every scan.
    const auto value = [](float v) { return testsupport::QnSlot{0, std::bit_cast<std::uint32_t>(v)}; };
    fifo.scans.push_back({0, 1'716'537'600 + k, 0, {value(40.5f + k), value(1.25f)}});
  }
  s.units.push_back({4711, 0, 0, {fifo}});
  return testsupport::buildQnFile(s).bytes;
}

// Written beside the folder and renamed in, written an hour ago: whole and settled.
void putRecording(const fs::path& folder, const std::string& name) {
  fs::create_directories(folder);
  // The .part name and the later rename make the recording appear under its real name only once it
  // is complete.
  const auto temporary = folder.parent_path() / (name + ".part");
  const auto bytes = recording();
  std::ofstream(temporary, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<std::streamsize>(bytes.size()));
  // Dated an hour back, so it already counts as settled when the service scans it.
  fs::last_write_time(temporary, fs::file_time_type::clock::now() - std::chrono::hours(1));
  fs::rename(temporary, folder / name);
}

// Overlapping matches count too, since each search resumes one character after the last hit.
int countOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class ServiceEndToEnd : public ::testing::Test {
 protected:
  ServiceEndToEnd() {
    fs::copy_file(fs::path(QM_PROGRAM_DIR) / "QmarkSvc", folder_ / "program" / "QmarkSvc");
    // backup is the targetpathsourcefile the options name; binfilemodus 0 moves sources into it.
    fs::create_directories(folder_ / "backup");
  }
  ~ServiceEndToEnd() override {
    // Runs even after a failed assertion, so the installed entry is dropped whatever point the
    // test reached.
    control_.remove();
    // Whatever happened, no service of the test stays behind.
    if (const auto holder = platform::ServiceInstance::holder(folder_ / "program")) ::kill(*holder, SIGKILL);
  }

  void writeOptions(int binfilemodus) {
    // The source and backup paths go through the folder's option writer with this case's source
    // mode; then a [start] section with sheduler=6 and filetyp=1 is appended.
    folder_.writeOptions("sourcepath=" + (folder_ / "in").string() + "\r\ntargetpathsourcefile=" +
                             (folder_ / "backup").string() + "\r\n",
                         binfilemodus);
    // Binary and append mode keep the CR LF line ends and what writeOptions just wrote.
    std::ofstream(folder_ / "program" / "Quillmark.ini", std::ios::binary | std::ios::app)
        << "[start]\r\nsheduler=6\r\nfiletyp=1\r\n";
  }
  // The service's state once it is `expected`, or the last one seen when it never became that.
  int statusBecoming(int expected) {
    int status = 0;
    // Assigning inside the predicate keeps the last state seen, which the caller can print when
    // the wait fails.
    eventually([&] { return (status = control_.status()) == expected; });
    return status;
  }
  std::string errorLog() const { return readText(folder_ / "program" / "error.log"); }

  ScopedEnv noDisplay_{"DISPLAY", std::nullopt};
  ScopedEnv noWayland_{"WAYLAND_DISPLAY", std::nullopt};
  // Declared before config_ and control_, which take their paths from it; members are built in
  // declaration order.
  startup::ProgramFolder folder_;
  ScopedEnv config_{"XDG_CONFIG_HOME", (folder_ / "config").string()};
  platform::PidFileServiceControl control_{folder_ / "program"};
};

TEST_F(ServiceEndToEnd, ConvertsWhatArrivesAndHandlesTheSourceByTheOptions) {
  const struct {
    int binfilemodus;
    const char* label;
  } cases[] = {{2, "kept and listed"}, {0, "moved to the backup folder"}, {1, "deleted"}};
  ASSERT_EQ(0, control_.install());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string name = "run " + std::to_string(c.binfilemodus) + ".qnd";
    // Rewritten before each start with this case's mode.
    writeOptions(c.binfilemodus);
    ASSERT_EQ(0, control_.start());
    ASSERT_EQ(state::kRunning, statusBecoming(state::kRunning));

    // In a subfolder, so the run line carries /SUBFOLDER:sub/ and the CSV is expected under
    // out/sub.
    putRecording(folder_ / "in" / "sub", name);
    const auto csv = folder_ / "out" / "sub" / ("run " + std::to_string(c.binfilemodus) + ".csv");
    // The program path is quoted, while the source path stays unquoted even though the file name
    // holds a blank; the line ends in CR LF.
    const std::string runLine = "\"" + (folder_ / "program" / "Quillmark").string() +
                                "\" /STARTSFROMSERVICE /SOURCE:" + (folder_ / "in" / "sub" / name).string() +
                                " /SUBFOLDER:sub/\r\n";
    // The run line is written once the main program has ended.
    ASSERT_TRUE(eventually([&] { return countOf(errorLog(), runLine) > 0; })) << errorLog();
    ASSERT_TRUE(fs::exists(csv));
    const std::string text = readText(csv);
    EXPECT_NE(std::string::npos, text.find("TI401")) << text;
    EXPECT_NE(std::string::npos, text.find("PI402")) << text;
    EXPECT_NE(std::string::npos, text.find("40.5")) << text;
    EXPECT_NE(std::string::npos, text.find("1.25")) << text;
    // Exactly one run line: the file was converted only once.
    EXPECT_EQ(1, countOf(errorLog(), runLine)) << errorLog();

    const auto source = folder_ / "in" / "sub" / name;
    if (c.binfilemodus == 2) {
      EXPECT_TRUE(fs::exists(source));
      // The done list holds the file name followed by four blanks.
      EXPECT_NE(std::string::npos, readText(folder_ / "program" / "sourcefiledb.dat").find(name + "    "));
      // Listed: the next scans (every 5 s) start no second run.
      std::this_thread::sleep_for(6s);
      EXPECT_EQ(1, countOf(errorLog(), runLine)) << errorLog();
    } else if (c.binfilemodus == 0) {
      // Awaited, not checked at once, since the move may come after the run line.
      EXPECT_TRUE(eventually([&] { return fs::exists(folder_ / "backup" / "sub" / name); }));
      EXPECT_FALSE(fs::exists(source));
    } else {
      EXPECT_TRUE(eventually([&] { return !fs::exists(source); }));
      EXPECT_FALSE(fs::exists(folder_ / "backup" / "sub" / name));
    }

    // A scan in hand finishes first: on a loaded machine that can take seconds.
    ASSERT_EQ(0, control_.stop());
    EXPECT_EQ(state::kStopped, statusBecoming(state::kStopped));
    // Once the state reads stopped, the test also waits until no process holds the program folder,
    // so the next case starts a fresh instance.
    EXPECT_TRUE(eventually([&] { return !platform::ServiceInstance::holder(folder_ / "program"); }));
  }
  EXPECT_EQ(0, control_.remove());
  EXPECT_EQ(platform::service_result::kNotInstalled, control_.queryConfig());
}

// systemd's splitting of a command line, as far as the unit uses it:
// blanks separate words, double quotes group them, "%%" is one "%".
std::vector<std::string> splitExecStart(const std::string& line) {
  // For example, the line "a b" c%%d gives two words: a b and c%d.
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  bool inWord = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      quoted = !quoted;
      // A quote starts a word even when nothing follows it, so "" yields one empty word.
      inWord = true;
    } else if (c == ' ' && !quoted) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else if (c == '%' && i + 1 < line.size() && line[i + 1] == '%') {
      word += '%';
      ++i;
      inWord = true;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

// No systemd runs on the build machines: the unit is checked by systemd's
// own verifier and its ExecStart run by the test, with a notification socket.
TEST(ServiceUnderSystemd, TheInstalledUnitStartsTheServiceToReadyAndStopsItOnSigterm) {
  testsupport::TempDir dir;
  // A blank and a % in the folder name exercise the unit's quoting and its %% escape, which
  // splitExecStart undoes.
  const auto program = dir / "Quill mark 100%";
  fs::create_directories(program);
  fs::create_directories(dir / "units");
  fs::create_directories(dir / "stub");
  fs::copy_file(fs::path(QM_PROGRAM_DIR) / "QmarkSvc", program / "QmarkSvc");
  fs::copy_file(QM_FAKE_QUILLMARK, program / "Quillmark");
  ASSERT_TRUE(platform::writeFileAtomically(program / "Quillmark.ini", "[start]\r\nsheduler=6\r\n"));
  // The stub's answer for show: the unit is not found and inactive.
  ASSERT_TRUE(platform::writeFileAtomically(dir / "stub" / "show", "LoadState=not-found\nActiveState=inactive\n"));
  const ScopedEnv path("PATH", std::string(QM_STUB_SYSTEMCTL_DIR) + ":" + std::getenv("PATH"));
  const ScopedEnv stub("SYSTEMCTL_STUB", (dir / "stub").string());

  // Units are installed into dir/units instead of the system's unit folder.
  platform::SystemdServiceControl control(program, dir / "units");
  ASSERT_EQ(0, control.install());
  const auto unitFile = dir / "units" / "QuillmarkSvc.service";
  const auto verify = platform::runCommand({"systemd-analyze", {"verify", unitFile.string()}});
  ASSERT_EQ(0, verify.startError) << "systemd-analyze is missing (scripts/setup installs systemd)";
  EXPECT_EQ(0, verify.exitStatus) << verify.output;

  const std::string unit = readText(unitFile);
  const auto at = unit.find("\nExecStart=");
  ASSERT_NE(std::string::npos, at);
  const auto start = at + std::string("\nExecStart=").size();
  const auto words = splitExecStart(unit.substr(start, unit.find('\n', start) - start));
  // Just the program and one argument.
  ASSERT_EQ(2u, words.size());
  EXPECT_EQ((program / "QmarkSvc").string(), words[0]);

  NotifySocket socket(dir.path());
  const ScopedEnv notify("NOTIFY_SOCKET", socket.path());
  int error = 0;
  // The ExecStart words are started as the service's command, with NOTIFY_SOCKET pointing at the
  // test socket.
  auto service = GroupChild::start({words[0], {words.begin() + 1, words.end()}}, error);
  ASSERT_TRUE(service) << error;
  // READY=1 comes once the service is up, STOPPING=1 after SIGTERM, and then it ends with status
  // 0.
  EXPECT_EQ("READY=1", socket.receive());
  ASSERT_EQ(0, ::kill(service->pid(), SIGTERM));
  EXPECT_EQ("STOPPING=1", socket.receive());
  EXPECT_TRUE(service->waitEnd(GroupChild::Clock::now() + testsupport::kPatience));
  EXPECT_EQ(0, service->reap());
}

// On a machine where systemd runs, as root: the real thing.
TEST(ServiceUnderSystemd, InstallStartStopAndRemoveOnARealSystemd) {
  std::error_code error;
  // Skipped unless systemd runs this machine and the test runs as root.
  if (!fs::is_directory("/run/systemd/system", error) || ::geteuid() != 0) {
    GTEST_SKIP() << "needs a running systemd and root";
  }
  startup::ProgramFolder folder;
  fs::copy_file(fs::path(QM_PROGRAM_DIR) / "QmarkSvc", folder / "program" / "QmarkSvc");
  // No units folder is given, so the control installs where it does by default.
  platform::SystemdServiceControl control(folder / "program");
  ASSERT_EQ(0, control.install());
  EXPECT_EQ(0, control.start());
  int status = 0;
  EXPECT_TRUE(eventually([&] { return (status = control.status()) == state::kRunning; })) << status;
  EXPECT_EQ(0, control.stop());
  EXPECT_TRUE(eventually([&] { return (status = control.status()) == state::kStopped; })) << status;
  EXPECT_EQ(0, control.remove());
}

}  // namespace
}  // namespace qm::service
