// The test driver converts a QN file in a program folder of its own, as the
// program will: option file, reader library and done-list beside it.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testsupport/damage.h"
#include "testsupport/folder_watch.h"
#include "testsupport/qn_file_builder.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kStartSeconds = 1716555909;  // 2024-05-24 13:05:09 UTC

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Exit status of the program run with the arguments; -1 when it did not end normally.
int run(const fs::path& program, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), program.string());
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

qm::testsupport::QnFileDescription recording() {
  qm::testsupport::QnFileDescription file;
  file.comment = "Oven run";
  file.startEndTime = {kStartSeconds, 0, kStartSeconds + 2, 0};
  file.channels = {{.tag = "TEMP", .name = "Temperature", .unit = "degC", .width = 2}};
  file.groups = {{"LineA", {}}};
  qm::testsupport::QnFifoDescription fifo;
  fifo.samplingInterval = 1000;
  for (std::int32_t i = 0; i < 3; ++i) {
    qm::testsupport::QnScan scan;
    scan.seconds = kStartSeconds + i;
    scan.slots = {{0, static_cast<std::uint32_t>(200 + i)}};
    fifo.scans.push_back(scan);
  }
  file.units = {{.fifos = {fifo}}};
  return file;
}

// The driver and its reader library in a program folder of their own, and
// the recording in the sandbox's in/.
class ConvertDriver : public ::testing::Test {
 protected:
  ConvertDriver() {
    for (const char* file : {"qm_convert_driver", "DllQNFileAccess.so"}) {
      fs::copy_file(fs::path(QM_PROGRAM_DIR) / file, programFolder / file);
    }
    fs::create_directories(source.parent_path());
    qm::testsupport::writeImage(source, qm::testsupport::buildQnFile(recording()).bytes);
    fs::create_directories(sandbox / "out");
  }

  // Converts the recording with the [file] lines given; the exit status.
  int convert(const std::string& fileOptions) {
    const fs::path options = programFolder / "Quillmark.ini";
    std::ofstream(options) << "[file]\r\n" << fileOptions << "targetformat=0\r\n[userdefined]\r\nChannels=ALL\r\n";
    return run(programFolder / "qm_convert_driver", {options.string(), source.string()});
  }

  qm::testsupport::TempDir programFolder;
  qm::testsupport::TempDir sandbox;
  const qm::testsupport::ScopedEnv zone{"TZ", qm::testsupport::kZoneUtc};
  const qm::testsupport::ScopedEnv config{"XDG_CONFIG_HOME", (sandbox / "config").string()};
  const fs::path source = sandbox / "in" / "RUN0815.qnd";
};

TEST_F(ConvertDriver, ConvertsIntoThePatternFolderAndListsTheSource) {
  const std::string options = "targetpath=" + (sandbox / "out").string() +
                              "/$YYYY/$1\r\ntargetname=1\r\ntargetnameformat=>$O_$MM$DD\r\nbinfilemodus=2\r\n";

  EXPECT_EQ(0, convert(options));
  const fs::path output = sandbox / "out" / "2024" / "LineA" / "RUN0815_0524.csv";
  ASSERT_TRUE(fs::exists(output));
  EXPECT_NE(std::string::npos, readFile(output).find("\"TEMP\""));
  EXPECT_TRUE(fs::exists(source));
  const std::string doneList = readFile(programFolder / "sourcefiledb.dat");
  EXPECT_TRUE(doneList.ends_with("RUN0815.qnd    RUN0815_0524.qnd\r\n")) << doneList;

  // Listed now: an unattended second run skips it.
  EXPECT_EQ(2, convert(options));
  EXPECT_EQ(doneList, readFile(programFolder / "sourcefiledb.dat"));
}

// A program that waits in the target folder for outputs (inotifywait -e
// moved_to) sees the output arrive under its final name.
TEST_F(ConvertDriver, OutputArrivesUnderItsFinalNameByARename) {
  qm::testsupport::FolderWatch watch(sandbox / "out");

  EXPECT_EQ(0, convert("targetpath=" + (sandbox / "out").string() + "\r\nbinfilemodus=1\r\n"));
  EXPECT_NE(std::string::npos, readFile(sandbox / "out" / "RUN0815.csv").find("\"TEMP\""));
  EXPECT_TRUE(watch.arrivals().movedTo.contains("RUN0815.csv"));
  EXPECT_FALSE(watch.arrivals().created.contains("RUN0815.csv"));
}

}  // namespace
