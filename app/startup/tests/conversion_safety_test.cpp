// What a conversion must never do, shown on the program itself: convert one
// file twice, mark a good recording as failed because of its target, report
// a failure as success, or leave a half-written output behind.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "app/startup/exit_status.h"
#include "app/startup/tests/program_folder.h"
#include "platform/text/control_characters.h"
#include "platform/service_control/pid_file_service_control.h"
#include "platform/service_control/service_instance.h"
#include "testsupport/data_image_builder.h"
#include "testsupport/eventually.h"
#include "testsupport/qn_file_builder.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_dir.h"

namespace qm::startup {
namespace {

namespace fs = std::filesystem;
using testsupport::namesIn;
using namespace std::chrono_literals;
using Names = std::set<std::string>;

constexpr std::size_t kNameLimit = 255;
constexpr uid_t kUnprivileged = 65534;  // nobody
constexpr auto kPollLimit = 60s;

// A Lumo display recording of one channel, its minimum and maximum per record.
std::vector<std::uint8_t> recording(int records) {
  testsupport::DataImageSpec spec;
  testsupport::DataImageChannel channel;
  channel.tag = "TI401";
  spec.channels = {channel};
  spec.records.reserve(static_cast<std::size_t>(records));
  for (int r = 0; r < records; ++r) spec.records.push_back({200 + r % 100, 210 + r % 100});
  return testsupport::buildDataImage(spec).bytes;
}

// A QN recording of one channel, one scan a second: a customer text is made
// of it too.
std::vector<std::uint8_t> qnRecording(std::int32_t scans) {
  constexpr std::int32_t kStart = 1'716'537'600;
  testsupport::QnFileDescription file;
  file.startEndTime = {kStart, 0, kStart + scans - 1, 0};
  file.channels = {{.tag = "TI501", .name = "Temperature", .unit = "degC", .width = 2}};
  testsupport::QnFifoDescription fifo;
  fifo.samplingInterval = 1000;
  for (std::int32_t k = 0; k < scans; ++k) {
    fifo.scans.push_back({0, kStart + k, 0, {{0, static_cast<std::uint32_t>(200 + k % 100)}}});
  }
  file.units = {{.fifos = {fifo}}};
  return testsupport::buildQnFile(file).bytes;
}

// Written an hour ago: whole and settled, so that a scan takes it.
void writeSettled(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  testsupport::writeImage(path, bytes);
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t found = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
  return found;
}


std::size_t linesOf(const std::string& text) {
  std::size_t lines = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
  return lines;
}

class ConversionSafety : public ::testing::Test {
 protected:
  static std::vector<std::string> serviceStart(const fs::path& source) {
    return {"/STARTSFROMSERVICE", "/SOURCE:" + source.string(), "/SUBFOLDER:"};
  }

  std::string doneList() const { return readFile(folder_ / "program" / "sourcefiledb.dat"); }
  std::string errorLog() const { return readFile(folder_ / "program" / "error.log"); }

  // Waits until the run writes its output: the conversion is under way.
  void awaitOutput(const fs::path& temporary) {
    std::error_code error;
    ASSERT_TRUE(testsupport::eventually(
        [&] { return fs::exists(temporary, error) && fs::file_size(temporary, error) > 0; }, kPollLimit))
        << "no output grows at " << temporary;
  }

  ProgramFolder folder_;
  const fs::path source_ = folder_ / "in" / "run.lds";
};

TEST_F(ConversionSafety, SixteenStartsOnOneFileConvertItOnce) {
  const auto bytes = recording(3);
  for (const int mode : {2, 0, 1}) {
    SCOPED_TRACE("binfilemodus " + std::to_string(mode));
    for (const char* folder : {"out", "backup"}) {
      fs::remove_all(folder_ / folder);
      fs::create_directories(folder_ / folder);
    }
    fs::remove(folder_ / "program" / "sourcefiledb.dat");
    fs::remove(folder_ / "program" / "error.log");
    folder_.writeOptions("targetpathsourcefile=" + (folder_ / "backup").string() + "\r\n", mode);
    testsupport::writeImage(source_, bytes);

    std::vector<pid_t> runs;
    for (int i = 0; i < 16; ++i) runs.push_back(folder_.start(serviceStart(source_)));
    std::map<int, int> statuses;
    for (const pid_t pid : runs) ++statuses[folder_.wait(pid)];

    // The others wait for the first, then find the file listed or gone.
    const int others = mode == 2 ? kExitAlreadyConverted : kExitStartFileMissing;
    EXPECT_EQ((std::map<int, int>{{kExitConverted, 1}, {others, 15}}), statuses) << folder_.outputOf(runs[0]);
    // Another run handled the file: no error line.
    EXPECT_EQ("", errorLog());
    EXPECT_EQ(Names{"run.csv"}, namesIn(folder_ / "out"));
    EXPECT_EQ(mode == 2 ? "run.lds    run.lds\r\n" : "", doneList());
    EXPECT_EQ(mode == 2, fs::exists(source_));
    EXPECT_EQ(mode == 0 ? Names{"run.lds"} : Names{}, namesIn(folder_ / "backup"));
  }
}

TEST_F(ConversionSafety, FullProgramFolderIsAFailureReportedOutsideIt) {
  constexpr rlim_t kLimit = 32 * 1024;
  // Room for part of the done-list line only, none for an error.log line;
  // the small output fits.
  std::string listed(kLimit - 10, 'x');
  listed.replace(listed.size() - 2, 2, "\r\n");
  const std::string log(kLimit, 'x');
  std::ofstream(folder_ / "program" / "sourcefiledb.dat", std::ios::binary) << listed;
  std::ofstream(folder_ / "program" / "error.log", std::ios::binary) << log;
  testsupport::writeImage(source_, recording(3));

  const RunSetup full{.fileSizeLimit = kLimit, .user = std::nullopt};
  EXPECT_EQ(kExitConversionFailed, folder_.run(serviceStart(source_), full)) << folder_.lastOutput;

  EXPECT_EQ(listed, doneList()) << "no torn line";
  EXPECT_EQ(log, errorLog());
  // The report error.log cannot take goes to standard error (and to the system log).
  EXPECT_NE(std::string::npos, folder_.lastOutput.find("fkt_AddToFile of Modul mod_comparestring"))
      << folder_.lastOutput;
  EXPECT_TRUE(fs::exists(source_));
  EXPECT_EQ(Names{"run.csv"}, namesIn(folder_ / "out"));
}

TEST_F(ConversionSafety, FullBackupFolderKeepsTheSourceInPlace) {
  // On another file system the move is a copy, which the file-size limit
  // stops as a full disk would.
  struct stat shm {};
  struct stat in {};
  if (::stat("/dev/shm", &shm) != 0 || ::stat((folder_ / "in").c_str(), &in) != 0 || shm.st_dev == in.st_dev) {
    GTEST_SKIP() << "no second file system at /dev/shm";
  }
  const fs::path backup = fs::path("/dev/shm") / ("quillmark-backup-" + std::to_string(::getpid()));
  fs::create_directories(backup);
  struct Removal {
    fs::path path;
    ~Removal() { fs::remove_all(path); }
  } removal{backup};
  folder_.writeOptions("targetpathsourcefile=" + backup.string() + "\r\nmeasurementsinclusive=0\r\n", 0);
  const auto bytes = recording(40000);
  testsupport::writeImage(source_, bytes);

  const RunSetup full{.fileSizeLimit = 64 * 1024, .user = std::nullopt};
  EXPECT_EQ(kExitConversionFailed, folder_.run(serviceStart(source_), full)) << folder_.lastOutput;

  EXPECT_EQ(bytes.size(), fs::file_size(source_));
  EXPECT_EQ(Names{}, namesIn(backup));
  EXPECT_EQ(Names{"run.csv"}, namesIn(folder_ / "out"));
  const std::string log = errorLog();
  EXPECT_EQ(1u, linesOf(log)) << log;
  EXPECT_NE(std::string::npos, log.find("the source " + source_.string() + " cannot be moved to ")) << log;
}

TEST_F(ConversionSafety, LongNameOfADamagedFileKeepsItsErrorSuffixes) {
  std::vector<std::uint8_t> damaged = recording(3);
  damaged[damaged.size() - 3] ^= 0x01;  // the body no longer matches its CRC
  const std::string name = std::string(246, 'x') + ".lds";  // 250 bytes
  testsupport::writeImage(folder_ / "in" / name, damaged);

  EXPECT_EQ(kExitConversionFailed, folder_.run(serviceStart(folder_ / "in" / name))) << folder_.lastOutput;

  const Names sources = namesIn(folder_ / "in");
  const Names outputs = namesIn(folder_ / "out");
  ASSERT_EQ(1u, sources.size());
  ASSERT_EQ(1u, outputs.size());
  const std::string& source = *sources.begin();
  const std::string& output = *outputs.begin();
  EXPECT_TRUE(source.starts_with("xxxx") && source.ends_with(".lds.Error.lds")) << source;
  EXPECT_TRUE(output.starts_with("xxxx") && output.ends_with(".csv.Error.csv")) << output;
  EXPECT_LE(source.size(), kNameLimit);
  EXPECT_LE(output.size(), kNameLimit);
  // The damage report is the output's last line.
  EXPECT_NE(std::string::npos, readFile(folder_ / "out" / output).find("File damaged [CRC Error]"));
  EXPECT_EQ(source + "    " + std::string(246, 'x') + ".lds.Error.lds\r\n", doneList());
}

TEST_F(ConversionSafety, TargetFaultLeavesTheSourceUntouchedAndUnlisted) {
  const auto bytes = recording(3);
  const fs::path out = folder_ / "out";
  for (const bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "read-only target folder" : "a file in the target folder's place");
    fs::remove_all(out);
    fs::remove(folder_ / "program" / "error.log");
    fs::remove(folder_ / "program" / "sourcefiledb.dat");
    testsupport::writeImage(source_, bytes);
    RunSetup setup;
    if (readOnly) {
      fs::create_directory(out);
      fs::permissions(out, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
      // Permissions do not stop root: the run goes as a user they stop.
      if (::geteuid() == 0) {
        setup.user = kUnprivileged;
        for (const auto& entry : fs::recursive_directory_iterator(folder_ / "")) {
          if (::lchown(entry.path().c_str(), kUnprivileged, kUnprivileged) != 0) FAIL() << entry.path();
        }
        ASSERT_EQ(0, ::chown((folder_ / "").c_str(), kUnprivileged, kUnprivileged));
        ASSERT_EQ(0, ::chown(out.c_str(), 0, 0)) << "the target folder stays root's, read-only to others";
      }
    } else {
      std::ofstream(out) << "not a folder";
    }

    const int status = folder_.run(serviceStart(source_), setup);
    if (status == kRunSetupFailed) GTEST_SKIP() << "no unprivileged user to run as";
    EXPECT_EQ(kExitConversionFailed, status) << folder_.lastOutput;

    EXPECT_EQ(Names{"run.lds"}, namesIn(folder_ / "in"));
    EXPECT_EQ(bytes.size(), fs::file_size(source_));
    EXPECT_EQ("", doneList());
    const std::string log = errorLog();
    EXPECT_EQ(1u, linesOf(log)) << log;
    const std::string fault = readOnly ? "the output " + (out / "run.tmp").string() + " cannot be created"
                                       : "the target folder " + out.string() + "/ cannot be opened";
    EXPECT_NE(std::string::npos, log.find(fault)) << log;
  }
}

TEST_F(ConversionSafety, FullTargetDiskLeavesTheSourceAsItWasAndNoOutput) {
  const auto bytes = qnRecording(5000);
  const fs::path source = folder_ / "in" / "oven.qnd";
  const struct {
    int targetformat;
    const char* output;  // what the report names
  } kinds[] = {{0, "oven.tmp"}, {1, "oven.tmp"}, {3, "oven.tmp"}};
  for (const int mode : {0, 1, 2}) {
    for (const auto& kind : kinds) {
      SCOPED_TRACE("targetformat " + std::to_string(kind.targetformat) + ", binfilemodus " + std::to_string(mode));
      fs::remove(folder_ / "program" / "error.log");
      fs::remove(folder_ / "program" / "sourcefiledb.dat");
      folder_.writeOptions("targetformat=" + std::to_string(kind.targetformat) + "\r\n", mode);
      testsupport::writeImage(source, bytes);

      // Only the output grows beyond it.
      const RunSetup full{.fileSizeLimit = 64 * 1024, .user = std::nullopt};
      EXPECT_EQ(kExitConversionFailed, folder_.run(serviceStart(source), full)) << folder_.lastOutput;

      EXPECT_EQ(Names{}, namesIn(folder_ / "out"));
      EXPECT_EQ(Names{"oven.qnd"}, namesIn(folder_ / "in"));
      EXPECT_EQ(bytes.size(), fs::file_size(source));
      EXPECT_EQ("", doneList());
      const std::string log = errorLog();
      EXPECT_EQ(1u, linesOf(log)) << log;
      EXPECT_NE(std::string::npos, log.find((folder_ / "out" / kind.output).string())) << log;
    }
  }
}

// The refusal's error.log line names the path with its control characters
// made blanks: an escape sequence never reaches a terminal that shows the log.
TEST_F(ConversionSafety, NameWithAControlCharacterIsRefusedAndListsNothing) {
  const auto bytes = qnRecording(3);
  const fs::path broken = folder_ / "in" / "a\nb.qnd";
  const fs::path escaped = folder_ / "in" / "x\x01y\x1bz.qnd";
  const fs::path piece = folder_ / "in" / "b.qnd";
  testsupport::writeImage(broken, bytes);
  testsupport::writeImage(escaped, bytes);
  testsupport::writeImage(piece, bytes);
  const struct {
    const char* label;
    std::vector<std::string> arguments;
    std::string shown;  // the refused value as its line names it
  } refused[] = {
      {"the source", {"/SOURCE:" + broken.string()}, "the source " + (folder_ / "in" / "a b.qnd").string()},
      {"the source with SOH and ESC", {"/SOURCE:" + escaped.string()},
       "the source " + (folder_ / "in" / "x y z.qnd").string()},
      {"the subfolder", {"/STARTSFROMSERVICE", "/SOURCE:" + piece.string(), "/SUBFOLDER:x\ny/"},
       "the subfolder x y/"},
      {"the target", {"/SOURCE:" + piece.string(), "/TARGET:" + (folder_ / "out" / "t\rx").string()},
       "the target " + (folder_ / "out" / "t x").string()},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.label);
    fs::remove(folder_ / "program" / "error.log");
    EXPECT_EQ(kExitConversionFailed, folder_.run(c.arguments)) << folder_.lastOutput;
    const std::string log = errorLog();
    EXPECT_EQ(1u, linesOf(log)) << log;
    EXPECT_NE(std::string::npos, log.find(c.shown + " holds a control character and is not converted")) << log;
    ASSERT_TRUE(log.ends_with("\r\n"));
    EXPECT_FALSE(platform::holdsControlCharacter(std::string_view(log).substr(0, log.size() - 2))) << log;
  }
  EXPECT_EQ(Names{}, namesIn(folder_ / "out"));
  EXPECT_EQ((Names{"a\nb.qnd", "x\x01y\x1bz.qnd", "b.qnd"}), namesIn(folder_ / "in"));
  EXPECT_EQ(bytes.size(), fs::file_size(broken));
  EXPECT_EQ(bytes.size(), fs::file_size(escaped));
  EXPECT_EQ("", doneList());

  // b.qnd is no piece of a listed name: it converts.
  EXPECT_EQ(kExitConverted, folder_.run(serviceStart(piece))) << folder_.lastOutput;
  EXPECT_EQ(Names{"b.csv"}, namesIn(folder_ / "out"));
  EXPECT_EQ("b.qnd    b.qnd\r\n", doneList());
}

// The service and the automatic operation of the main program scanning one
// folder: whichever comes second finds the file converted, gone or listed,
// and says nothing of it.
TEST_F(ConversionSafety, ServiceAndTrayOnOneFolderConvertEachFileOnce) {
  constexpr int kFiles = 40;
  const testsupport::ScopedEnv noDisplay("DISPLAY", std::nullopt);
  const testsupport::ScopedEnv noWayland("WAYLAND_DISPLAY", std::nullopt);
  const testsupport::ScopedEnv config("XDG_CONFIG_HOME", (folder_ / "config").string());
  fs::copy_file(fs::path(QM_PROGRAM_DIR) / "QmarkSvc", folder_ / "program" / "QmarkSvc");
  platform::PidFileServiceControl service(folder_ / "program");
  ASSERT_EQ(0, service.install());
  const auto bytes = qnRecording(3);
  for (const int mode : {1, 2}) {
    SCOPED_TRACE("binfilemodus " + std::to_string(mode));
    fs::remove_all(folder_ / "out");
    fs::create_directories(folder_ / "out");
    fs::remove(folder_ / "program" / "error.log");
    fs::remove(folder_ / "program" / "sourcefiledb.dat");
    folder_.writeOptions("sourcepath=" + (folder_ / "in").string() + "\r\n", mode);
    std::ofstream(folder_ / "program" / "Quillmark.ini", std::ios::binary | std::ios::app)
        << "[start]\r\nautostart=1\r\nsheduler=6\r\nfiletyp=1\r\n";
    Names expected;
    for (int i = 0; i < kFiles; ++i) {
      const std::string stem = "f" + std::to_string(100 + i);
      writeSettled(folder_ / "in" / (stem + ".qnd"), bytes);
      expected.insert(stem + ".csv");
    }

    // The tray scans first 5 s after its start, the service at once: started
    // so, they begin together.
    const pid_t tray = folder_.start({});
    std::this_thread::sleep_for(4500ms);
    ASSERT_EQ(0, service.start());
    const auto handled = [&] {
      return namesIn(folder_ / "out").size() >= kFiles &&
             (mode == 2 ? linesOf(doneList()) >= kFiles : namesIn(folder_ / "in").empty());
    };
    testsupport::eventually(handled, 120s);
    std::this_thread::sleep_for(6s);  // a further scan of each finds nothing to do
    ::kill(tray, SIGTERM);
    EXPECT_EQ(0, folder_.wait(tray)) << folder_.outputOf(tray);
    ASSERT_EQ(0, service.stop());
    EXPECT_TRUE(testsupport::eventually([&] { return !platform::ServiceInstance::holder(folder_ / "program"); }));

    EXPECT_EQ(expected, namesIn(folder_ / "out"));
    if (mode == 2) {
      EXPECT_EQ(static_cast<std::size_t>(kFiles), linesOf(doneList())) << doneList();
      for (int i = 0; i < kFiles; ++i) {
        const std::string name = "f" + std::to_string(100 + i) + ".qnd";
        EXPECT_EQ(1u, count(doneList(), name + "    " + name + "\r\n")) << name;
      }
    } else {
      EXPECT_EQ(Names{}, namesIn(folder_ / "in"));
    }
    const std::string log = errorLog();
    EXPECT_EQ(std::string::npos, log.find("existiert nicht")) << log;
    // The service's run lines only: no report of any kind.
    EXPECT_EQ(std::string::npos, log.find("Errornumber")) << log;
    for (int i = 0; i < kFiles; ++i) fs::remove(folder_ / "in" / ("f" + std::to_string(100 + i) + ".qnd"));
  }
  EXPECT_EQ(0, service.remove());
}

TEST_F(ConversionSafety, InterruptEndsTheConversionWithoutOutputAndKeepsTheSource) {
  const auto bytes = recording(400000);
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    testsupport::writeImage(source_, bytes);
    const pid_t pid = folder_.start(serviceStart(source_));
    awaitOutput(folder_ / "out" / "run.tmp");
    ::kill(pid, signal);

    EXPECT_EQ(128 + signal, folder_.wait(pid)) << folder_.outputOf(pid);
    EXPECT_EQ(Names{}, namesIn(folder_ / "out"));
    EXPECT_EQ(bytes.size(), fs::file_size(source_));
    EXPECT_EQ("", doneList());
  }
}

// A CSV or a worksheet is written under a temporary name: a killed run
// leaves nothing under the final name, and the next run writes the plain
// name and nothing beside it.
TEST_F(ConversionSafety, TemporaryOutputOfAKilledRunIsRemovedByTheNext) {
  const struct {
    int targetformat;
    const char* output;
  } kinds[] = {{0, "run.csv"}, {1, "run.xls"}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.output);
    folder_.writeOptions("targetformat=" + std::to_string(kind.targetformat) + "\r\n", 2);
    fs::remove(folder_ / "program" / "sourcefiledb.dat");
    testsupport::writeImage(source_, recording(400000));
    const pid_t killed = folder_.start(serviceStart(source_));
    awaitOutput(folder_ / "out" / "run.tmp");
    ::kill(killed, SIGKILL);
    EXPECT_EQ(128 + SIGKILL, folder_.wait(killed));
    ASSERT_EQ(Names{"run.tmp"}, namesIn(folder_ / "out"));

    testsupport::writeImage(source_, recording(3));
    EXPECT_EQ(kExitConverted, folder_.run(serviceStart(source_))) << folder_.lastOutput;
    EXPECT_EQ(Names{kind.output}, namesIn(folder_ / "out"));
    fs::remove(folder_ / "out" / kind.output);
  }
}

}  // namespace
}  // namespace qm::startup
