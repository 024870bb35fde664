// The program Quillmark run as the service runs it: without a display, with
// a file on the command line, in a program folder of its own.
#include <gtest/gtest.h>

#include <signal.h>

#include <bit>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>

#include "app/startup/exit_status.h"
#include "app/startup/tests/program_folder.h"
#include "testsupport/damage.h"
#include "testsupport/data_image_builder.h"
#include "testsupport/eventually.h"
#include "testsupport/qn_file_builder.h"
#include "testsupport/sorrel_block_file_builder.h"
#include "testsupport/sorrel_file_builder.h"
#include "testsupport/teal_container_builder.h"
#include "testsupport/vel_file_builder.h"

namespace qm::startup {
namespace {

namespace fs = std::filesystem;

// Two float channels of four one-second scans.
testsupport::Image recording() {
  testsupport::QnFileDescription s;
  // The end time is three seconds after the start, spanning the four one-second scans whose times
  // run from 1'716'537'600 to 1'716'537'603 below.
  s.startEndTime = {1'716'537'600, 0, 1'716'537'603, 0};
  s.comment = "program test";
  for (std::uint32_t i = 0; i < 2; ++i) {
    testsupport::QnChannelDescription c;
    c.tag = i == 0 ? "TI201" : "PI202";
    c.name = "channel";
    c.unit = "degC";
    c.width = 4;
    c.isFloat = true;
    c.position = i;
    c.word4 = i;  // the channel's number
    s.channels.push_back(c);
  }
  testsupport::QnFifoDescription fifo;
  fifo.samplingInterval = 1000;
  for (std::int32_t k = 0; k < 4; ++k) {
    // The slot carries the float's raw bit pattern, so the reader has to reinterpret the bits
    // rather than convert an integer.
    const auto value = [&](float v) { return testsupport::QnSlot{0, std::bit_cast<std::uint32_t>(v)}; };
    // The first channel gets 20.5 + k, giving 20.5, 21.5, 22.5 and 23.5, while the second stays at
    // 3.25. The last scan, k = 3, is what the tests look for as ";23.5;3.25;".
    fifo.scans.push_back({0, 1'716'537'600 + k, 0, {value(20.5f + k), value(3.25f)}});
  }
  // The one unit holds the single FIFO with all four scans.
  s.units.push_back({4711, 0, 0, {fifo}});
  return testsupport::buildQnFile(s).bytes;
}

// A Vel event file of one measuring channel, three one-second records.
testsupport::VelBuiltFile velRecording() {
  testsupport::VelFileDescription d;
  d.kind = testsupport::VelFileKind::Event;
  d.fileMessage = "program test";
  testsupport::VelChannelDescription c;
  c.number = 4;
  c.tag = "TI205";
  // With one decimal, the raw values below are read as tenths.
  c.decimals = 1;
  d.channels = {c};
  d.recordCount = 3;
  // Each record's raw value is record * 10 + 205, so records 0, 1 and 2 give 20.5, 21.5 and 22.5.
  // The last, 22.5, is what the Vel tests look for.
  d.value = [](std::uint32_t record, std::size_t) { return static_cast<std::int32_t>(record) * 10 + 205; };
  return testsupport::buildVelFile(d);
}

// A Sorrel recording of one channel, three one-second samples: an event file
// (.vae) of the fixed layout, or a display file (.vsd) of typed blocks.
std::vector<std::uint8_t> sorrelRecording(bool blockFile) {
  testsupport::SorrelFileDescription d = testsupport::sorrelSample(1, 3);
  d.kind = blockFile ? testsupport::SorrelFileKind::Display : testsupport::SorrelFileKind::Event;
  d.channels[0].tag = "TI301";
  d.intervalUnit = 1000;
  d.intervalValue = 1000;
  // The first sample lies two seconds before the last. With the one-second interval this spans
  // exactly the three samples, keeping the last time the sample description gave.
  d.firstTime = {.seconds = d.lastTime.seconds - 2, .unit = 1000, .value = d.lastTime.value};
  // Sample p gives p * 10 + 205, so the last of three (p = 2) reads 22.5 in the output.
  d.value = [](std::size_t, std::int32_t p, int) { return p * 10 + 205; };
  // The event file is the fixed layout built straight from the description. Only the display file
  // wraps the same description in a data block.
  if (!blockFile) return testsupport::buildSorrelFixedFile(d).bytes;
  testsupport::SorrelBlockFileDescription file;
  file.blocks = {testsupport::sorrelBlock(testsupport::kSorrelDataBlock, testsupport::SorrelDataBody{d})};
  return testsupport::buildSorrelBlockFile(file).bytes;
}

// This fixture runs the program in its own folder and keeps that run's console output for failure
// messages.
class QuillmarkProgram : public ::testing::Test {
 protected:
  int run(const std::vector<std::string>& arguments) { return dir_.run(arguments); }
  void writeOptions(const std::string& fileKeys) { dir_.writeOptions(fileKeys); }

  ProgramFolder dir_;
  // This references the folder's last output and so always shows the latest run. It is declared
  // after dir_, so it binds to a member that is already constructed; moving it above dir_ would
  // bind to one not yet made.
  const std::string& output_ = dir_.lastOutput;
};

TEST_F(QuillmarkProgram, ServiceStartWithoutDisplayConvertsTheFileAndExitsZero) {
  const auto source = dir_ / "in" / "run.qnd";
  testsupport::writeImage(source, recording());

  // The test expects the output directly in out/ as run.csv, with the file's base name and a csv
  // extension.
  EXPECT_EQ(kExitConverted, run({"/STARTSFROMSERVICE", "/SOURCE:" + source.string(), "/SUBFOLDER:"})) << output_;

  const std::string csv = readFile(dir_ / "out" / "run.csv");
  EXPECT_NE(std::string::npos, csv.find("TI201")) << csv;
  EXPECT_NE(std::string::npos, csv.find("PI202")) << csv;
  // This line is the last scan, k = 3: 20.5 + 3 = 23.5 for TI201 and the constant 3.25 for PI202.
  EXPECT_NE(std::string::npos, csv.find(";23.5;3.25;")) << "the last scan of both channels:\n" << csv;
  EXPECT_TRUE(fs::exists(source)) << "the source stays and is listed";
  // The source's name in the program folder's list is what marks it as done.
  EXPECT_NE(std::string::npos, readFile(dir_ / "program" / "sourcefiledb.dat").find("run.qnd"));
}

// As the service's runs have it under systemd: no runtime folder. Qt would
// make one in the temporary folder for good, and say so; nothing of the run
// stays there.
TEST_F(QuillmarkProgram, ServiceStartWithoutARuntimeFolderMakesNoneAndSaysNothingOfIt) {
  const auto source = dir_ / "in" / "run.qnd";
  testsupport::writeImage(source, recording());

  RunSetup noRuntimeFolder;
  // A nullopt entry removes the variable from the child's environment instead of setting it empty.
  noRuntimeFolder.environment["XDG_RUNTIME_DIR"] = std::nullopt;
  EXPECT_EQ(kExitConverted,
            dir_.run({"/STARTSFROMSERVICE", "/SOURCE:" + source.string(), "/SUBFOLDER:"}, noRuntimeFolder))
      << output_;

  EXPECT_EQ(std::string::npos, output_.find("XDG_RUNTIME_DIR")) << output_;
  // Any entry left in the temporary folder fails the test, once per entry, naming it.
  for (const auto& entry : fs::directory_iterator(dir_ / "tmp")) ADD_FAILURE() << "left: " << entry.path();
  EXPECT_TRUE(fs::exists(dir_ / "out" / "run.csv"));
}

TEST_F(QuillmarkProgram, DamagedFileExitsNonZeroAndTheSourceCarriesTheErrorName) {
  const auto source = dir_ / "in" / "run.qnd";
  // The recording is cut at byte 60, so the reader meets the end of the file too early.
  testsupport::writeImage(source, testsupport::truncatedAt(recording(), 60));

  // This uses the dashed option spelling with no subfolder key, and still expects the
  // conversion-failed status.
  EXPECT_EQ(kExitConversionFailed, run({"--startsfromservice", "--source=" + source.string()})) << output_;

  EXPECT_FALSE(fs::exists(source));
  // The failed source is renamed to its name, then ".Error.", then its own extension.
  EXPECT_TRUE(fs::exists(dir_ / "in" / "run.qnd.Error.qnd"));
  EXPECT_FALSE(fs::exists(dir_ / "out" / "run.csv"));
}

TEST_F(QuillmarkProgram, ServiceStartConvertsAVelFile) {
  const auto source = dir_ / "in" / "run.vds";
  testsupport::writeImage(source, velRecording().bytes);

  EXPECT_EQ(kExitConverted, run({"/STARTSFROMSERVICE", "/SOURCE:" + source.string(), "/SUBFOLDER:"})) << output_;

  const std::string csv = readFile(dir_ / "out" / "run.csv");
  EXPECT_NE(std::string::npos, csv.find("\"TI205\"")) << csv;
  EXPECT_NE(std::string::npos, csv.find(";22.5")) << "the last record:\n" << csv;
}

TEST_F(QuillmarkProgram, DamagedVelFileExitsNonZeroAndTheSourceCarriesTheErrorName) {
  const auto source = dir_ / "in" / "run.vds";
  testsupport::VelBuiltFile built = velRecording();
  built.bytes[built.dataAt] ^= 0x01;  // the body no longer matches its CRC
  testsupport::writeImage(source, built.bytes);

  // Any status but converted passes here, since only the failure and the rename matter.
  EXPECT_NE(kExitConverted, run({"/STARTSFROMSERVICE", "/SOURCE:" + source.string(), "/SUBFOLDER:"})) << output_;

  EXPECT_FALSE(fs::exists(source));
  EXPECT_TRUE(fs::exists(dir_ / "in" / "run.vds.Error.vds"));
}

TEST_F(QuillmarkProgram, ServiceStartConvertsASorrelFileAndATruncatedCopyCarriesTheErrorName) {
  // Each extension picks its layout: "vsd" builds the block file and "vae" the fixed one.
  for (const std::string extension : {"vae", "vsd"}) {
    SCOPED_TRACE(extension);
    const std::vector<std::uint8_t> whole = sorrelRecording(extension == "vsd");
    const auto source = dir_ / "in" / ("run." + extension);
    testsupport::writeImage(source, whole);
    EXPECT_EQ(kExitConverted, run({"/STARTSFROMSERVICE", "/SOURCE:" + source.string(), "/SUBFOLDER:"})) << output_;
    const std::string csv = readFile(dir_ / "out" / "run.csv");
    EXPECT_NE(std::string::npos, csv.find("\"TI301\"")) << csv;
    EXPECT_NE(std::string::npos, csv.find(";22.5")) << "the last sample:\n" << csv;
    // The output is removed so that the next pass's read sees that pass's own output, not the one
    // left from "vae".
    fs::remove(dir_ / "out" / "run.csv");

    const auto truncated = dir_ / "in" / ("short." + extension);
    // The last six bytes are dropped, so the file ends before its data does.
    testsupport::writeImage(truncated, testsupport::truncatedAt(whole, whole.size() - 6));
    EXPECT_NE(kExitConverted, run({"/STARTSFROMSERVICE", "/SOURCE:" + truncated.string(), "/SUBFOLDER:"}))
        << output_;
    EXPECT_FALSE(fs::exists(truncated));
    EXPECT_TRUE(fs::exists(dir_ / "in" / ("short." + extension + ".Error." + extension)));
  }
}

TEST_F(QuillmarkProgram, ServiceStartConvertsALumoDisplayFileAndADamagedCopyCarriesTheErrorName) {
  testsupport::DataImageSpec spec;
  testsupport::DataImageChannel channel;
  channel.tag = "TI401";
  spec.channels = {channel};
  // Each record has two values. The last, r = 2, gives 202 and 212, which the output shows as 20.2
  // and 21.2.
  for (int r = 0; r < 3; ++r) spec.records.push_back({200 + r, 210 + r});
  const std::vector<std::uint8_t> whole = testsupport::buildDataImage(spec).bytes;
  const auto source = dir_ / "in" / "run.lds";
  testsupport::writeImage(source, whole);

  EXPECT_EQ(kExitConverted, run({"/STARTSFROMSERVICE", "/SOURCE:" + source.string(), "/SUBFOLDER:"})) << output_;

  const std::string csv = readFile(dir_ / "out" / "run.csv");
  EXPECT_NE(std::string::npos, csv.find("\"TI401\"")) << csv;
  // Both values carry one decimal, as 202 becomes 20.2.
  EXPECT_NE(std::string::npos, csv.find(";20.2;21.2")) << "the last record's minimum and maximum:\n" << csv;

  std::vector<std::uint8_t> damaged = whole;
  damaged[damaged.size() - 3] ^= 0x01;  // the body no longer matches its CRC
  const auto broken = dir_ / "in" / "broken.lds";
  testsupport::writeImage(broken, damaged);
  EXPECT_NE(kExitConverted, run({"/STARTSFROMSERVICE", "/SOURCE:" + broken.string(), "/SUBFOLDER:"})) << output_;
  EXPECT_FALSE(fs::exists(broken));
  EXPECT_TRUE(fs::exists(dir_ / "in" / "broken.lds.Error.lds"));
  // A failed conversion leaves no output under the plain name.
  EXPECT_FALSE(fs::exists(dir_ / "out" / "broken.csv"));
}

TEST_F(QuillmarkProgram, ServiceStartConvertsATealEventFileAndADamagedCopyCarriesTheErrorName) {
  testsupport::DataImageSpec spec;
  spec.fileKind = 0;
  testsupport::DataImageChannel channel;
  channel.tag = "TI402";
  spec.channels = {channel};
  // Each record has one value here, so the last record gives 202, written as 20.2.
  for (int r = 0; r < 3; ++r) spec.records.push_back({200 + r});
  testsupport::TealContainerDescription container;
  container.keyWord = 0x13579BDF;
  container.blocks = {testsupport::tealBlock(testsupport::kTealEventBlock, testsupport::TealDataBody{spec})};
  const auto source = dir_ / "in" / "run.vbe";
  testsupport::writeTealContainer(source, container);

  EXPECT_EQ(kExitConverted, run({"/STARTSFROMSERVICE", "/SOURCE:" + source.string(), "/SUBFOLDER:"})) << output_;

  const std::string csv = readFile(dir_ / "out" / "run.csv");
  EXPECT_NE(std::string::npos, csv.find("\"TI402\"")) << csv;
  EXPECT_NE(std::string::npos, csv.find(";20.2")) << "the last record's value:\n" << csv;
  // The Teal file is listed as done like the other formats.
  EXPECT_NE(std::string::npos, readFile(dir_ / "program" / "sourcefiledb.dat").find("run.vbe"));

  // Renamed after the failed conversion: the reader let the file go.
  container.breakCrc = true;
  const auto broken = dir_ / "in" / "broken.vbe";
  testsupport::writeTealContainer(broken, container);
  EXPECT_NE(kExitConverted, run({"/STARTSFROMSERVICE", "/SOURCE:" + broken.string(), "/SUBFOLDER:"})) << output_;
  EXPECT_FALSE(fs::exists(broken));
  EXPECT_TRUE(fs::exists(dir_ / "in" / "broken.vbe.Error.vbe"));
  EXPECT_FALSE(fs::exists(dir_ / "out" / "broken.csv"));
}

TEST_F(QuillmarkProgram, CustomerTextOfAVelFileAndALumoFileThatGivesNone) {
  // Target format 3 gives a text output (run.txt) instead of a CSV.
  writeOptions("targetformat=3\r\n");
  const auto source = dir_ / "in" / "run.vev";
  testsupport::writeImage(source, velRecording().bytes);
  EXPECT_EQ(kExitConverted, run({"/STARTSFROMSERVICE", "/SOURCE:" + source.string(), "/SUBFOLDER:"})) << output_;
  // There is one line per record, as tag;time;value each ending in CRLF. The values 20.5, 21.5 and
  // 22.5 come from velRecording's record * 10 + 205.
  EXPECT_EQ("TI205;01.03.24 12:00:00;20.5\r\nTI205;01.03.24 12:00:01;21.5\r\nTI205;01.03.24 12:00:02;22.5\r\n",
            readFile(dir_ / "out" / "run.txt"));
  EXPECT_TRUE(fs::exists(source)) << "the source stays and is listed";

  const auto lumo = dir_ / "in" / "lumo.lds";
  testsupport::DataImageSpec spec;
  // This is a default channel with one record, enough for the Lumo file to convert at all.
  spec.channels = {testsupport::DataImageChannel{}};
  spec.records = {{200, 210}};
  testsupport::writeImage(lumo, testsupport::buildDataImage(spec).bytes);
  // A Lumo file gives no customer text, so the run fails.
  EXPECT_EQ(kExitConversionFailed, run({"/STARTSFROMSERVICE", "/SOURCE:" + lumo.string(), "/SUBFOLDER:"}))
      << output_;
  // The partial output is kept under its error name.
  EXPECT_TRUE(fs::exists(dir_ / "out" / "lumo.txt.Error.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "out" / "lumo.txt"));
  EXPECT_FALSE(fs::exists(lumo));
  // The source is renamed as well.
  EXPECT_TRUE(fs::exists(dir_ / "in" / "lumo.lds.Error.lds"));
}

TEST_F(QuillmarkProgram, MissingFileOrTargetFolderIsReportedInASentence) {
  const std::string missing = (dir_ / "in" / "missing.qnd").string();
  // This run has no service flag, and the missing file gets its own exit status before any
  // conversion.
  EXPECT_EQ(kExitStartFileMissing, run({"/SOURCE:" + missing})) << output_;
  // The sentence names the missing path and ends in " ;".
  EXPECT_NE(std::string::npos, readFile(dir_ / "program" / "error.log")
                                   .find(" Die zu konvertierende Datei existiert nicht: " + missing + " ;"));

  const auto source = dir_ / "in" / "run.qnd";
  testsupport::writeImage(source, recording());
  // With out/ gone, the same valid recording now fails on the missing target folder.
  fs::remove(dir_ / "out");
  EXPECT_EQ(kExitTargetMissing, run({"/STARTSFROMSERVICE", "/SOURCE:" + source.string()})) << output_;
  EXPECT_NE(std::string::npos, readFile(dir_ / "program" / "error.log")
                                   .find(" Dieser Ordner existiert nicht: " + (dir_ / "out").string() + " ;"));
}

// Automatic operation without a display, as a login or the service starts
// it: continuous scans of the source folder until SIGTERM ends it.
TEST_F(QuillmarkProgram, AutomaticStartConvertsWhatTheScanFindsUntilSigterm) {
  using namespace std::chrono_literals;
  writeOptions("sourcepath=" + (dir_ / "in").string() + "\r\n");
  // The section is appended in binary mode, so the CRLF line ends reach the file as written.
  std::ofstream(dir_ / "program" / "Quillmark.ini", std::ios::binary | std::ios::app)
      << "[start]\r\nautostart=1\r\nsheduler=6\r\nfiletyp=1\r\n";
  const auto source = dir_ / "in" / "sub" / "plant.qnd";
  fs::create_directories(source.parent_path());
  testsupport::writeImage(source, recording());
  fs::last_write_time(source, fs::file_time_type::clock::now() - 1min);  // written to the end

  // The program is started without arguments and without waiting. Its pid is used for the signal
  // and the wait.
  const pid_t pid = dir_.start({});
  ASSERT_GT(pid, 0);
  const auto target = dir_ / "out" / "sub" / "plant.csv";
  // Listed once its output is finished: the next scans pass it by.
  EXPECT_TRUE(testsupport::eventually(
      [&] { return readFile(dir_ / "program" / "sourcefiledb.dat").find("plant.qnd") != std::string::npos; }));

  ::kill(pid, SIGTERM);
  // A stop by SIGTERM exits 0, not with a conversion status.
  EXPECT_EQ(0, dir_.wait(pid)) << dir_.outputOf(pid);
  // This is checked only after the exit, since the listing in the loop above may come before the
  // test can read the output.
  ASSERT_TRUE(fs::exists(target)) << dir_.outputOf(pid);
  EXPECT_NE(std::string::npos, readFile(target).find(";23.5;3.25;")) << readFile(target);
}

}  // namespace
}  // namespace qm::startup
