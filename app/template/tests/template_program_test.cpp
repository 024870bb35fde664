// The program Quillmark filling templates on the real office, as the service
// starts it: test-built templates in, workbooks out, read back by an
// independent reader.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/startup/exit_status.h"
#include "app/startup/tests/program_folder.h"
#include "platform/files/file_replace.h"
#include "testsupport/command_output.h"
#include "testsupport/damage.h"
#include "testsupport/data_image_builder.h"
#include "testsupport/eventually.h"
#include "testsupport/mounted_image.h"
#include "testsupport/qn_file_builder.h"
#include "testsupport/read_only_view.h"
#include "testsupport/sorrel_file_builder.h"
#include "testsupport/teal_container_builder.h"
#include "testsupport/temp_dir.h"
#include "testsupport/uno_template_builder.h"
#include "testsupport/vel_file_builder.h"

namespace qm::templates {
namespace {

namespace fs = std::filesystem;
using platform::CellRange;
using platform::DefinedName;
using testsupport::namesIn;
using testsupport::TemplateSpec;

DefinedName at(const std::string& name, int row, int column) { return {name, 0, CellRange{1, row, column, row, column}}; }

// A Vel event file of channel 5 (stored as 4; TI205, one decimal), three records of
// 20.5, 21.5 and 22.5 (or `records` records on from there), and two alarms.
testsupport::VelBuiltFile velRecording(std::uint32_t records = 3) {
  testsupport::VelFileDescription d;
  d.kind = testsupport::VelFileKind::Event;
  d.fileMessage = "template test";
  testsupport::VelChannelDescription c;
  c.number = 4;
  c.tag = "TI205";
  c.decimals = 1;
  d.channels = {c};
  d.recordCount = records;
  d.value = [](std::uint32_t record, std::size_t) { return static_cast<std::int32_t>(record) * 10 + 205; };
  testsupport::VelAlarmDescription first;
  first.channel = 0;
  first.onRecord = 1;
  first.offRecord = 2;
  testsupport::VelAlarmDescription second;
  second.channel = 0;
  second.level = 1;
  second.onRecord = 3;
  d.alarms = {first, second};
  return testsupport::buildVelFile(d);
}

// A Sorrel display file (.vad) of channel 1 (LI1, one decimal: minima 10.0,
// 11.0, 12.0, maxima half a unit more) and channel 2 (P2: minima 0, 1, 2,
// maxima one more), three samples, an alarm of channel 2 at level 2.
std::vector<std::uint8_t> sorrelRecording() {
  constexpr std::uint32_t kLast = 1'700'000'000;
  testsupport::SorrelFileDescription d;
  d.kind = testsupport::SorrelFileKind::Display;
  d.serial = "SR0815";
  d.fileMessage = "sorrel template";
  testsupport::SorrelChannel first;
  first.number = 1;
  first.tag = "LI1";
  first.decimals = 1;
  first.flags = 0x2;
  testsupport::SorrelChannel second = first;
  second.number = 2;
  second.tag = "P2";
  second.decimals = 0;
  d.channels = {first, second};
  d.groups = {{.number = 1, .valid = 1, .name = "Tank"}};
  d.intervalUnit = 1000;
  d.intervalValue = 1000;
  d.dataCount = 3;
  d.firstTime = {.seconds = kLast - 2, .unit = 1000, .value = 0};
  d.lastTime = {.seconds = kLast, .unit = 1000, .value = 0};
  d.firstSample = 0;
  d.triggerSample = 0;
  d.value = [](std::size_t c, std::int32_t p, int k) { return c == 0 ? 100 + 10 * p + 5 * k : p + k; };
  d.alarms = {{.channel = 2, .time = {.seconds = kLast - 1, .unit = 1000, .value = 0}, .sample = 1, .status = 1,
               .levelBits = 2, .type = 1}};
  return testsupport::buildSorrelFixedFile(d).bytes;
}

// The Sorrel main template: header keys, channel 1's values with its alarm
// states beside them, channel 2's values, and the alarm list.
TemplateSpec sorrelTemplate() {
  TemplateSpec spec;
  spec.sheets = {{"Report"}};
  spec.names = {at("filename", 1, 2),    at("extchannelcount", 2, 2), at("ch1name", 3, 2), at("ch1data", 6, 1),
                at("ch1al", 6, 3),       at("ch2data", 6, 4),         at("alchannelno", 12, 1),
                at("allevel", 12, 2),    at("alstatus", 12, 3),       at("serialno", 1, 4),
                at("filetype", 2, 4)};
  return spec;
}

// A QN file of one channel (TI1, stored as number 0) in one FIFO, three
// scans a second apart holding 5, 6 and 7, and one mark.
std::vector<std::uint8_t> qnRecording() {
  constexpr std::int32_t kStart = 1'700'000'000;
  testsupport::QnFileDescription d;
  d.comment = "qn template";
  d.startEndTime = {kStart, 0, kStart + 2, 0};
  testsupport::QnChannelDescription channel;
  channel.tag = "TI1";
  channel.unit = "degC";
  d.channels = {channel};
  testsupport::QnFifoDescription fifo;
  fifo.samplingInterval = 1000;
  for (std::uint32_t i = 0; i < 3; ++i) {
    testsupport::QnScan scan;
    scan.seconds = kStart + static_cast<std::int32_t>(i);
    scan.slots = {{0, 5 + i}};
    fifo.scans.push_back(scan);
  }
  d.units = {{.serialNumber = testsupport::qnSerialNumber("QN0815"), .fifos = {fifo}}};
  testsupport::QnMarkDescription mark;
  mark.message = "Start";
  d.marks = {mark};
  return testsupport::buildQnFile(d).bytes;
}

// The QN main template: header keys, the channel's name and values with
// its alarm states beside them, the marks.
TemplateSpec qnTemplate() {
  TemplateSpec spec;
  spec.sheets = {{"Report"}};
  spec.names = {at("filename", 1, 2), at("filetype", 2, 2),   at("ch1name", 3, 2), at("ch1data", 6, 1),
                at("ch1al", 6, 2),    at("evmessage", 12, 1), at("serialno", 1, 4)};
  return spec;
}

// A Teal event file (.vbe) of channel 1 (stored as 0; TI402, one decimal),
// three records of 20.0, 20.1 and 20.2, and an alarm of the channel at its
// second level.
testsupport::TealContainerDescription tealRecording() {
  testsupport::DataImageSpec spec;
  spec.fileKind = 0;
  spec.serial = "TL0815";
  testsupport::DataImageChannel channel;
  channel.number = 0;
  channel.tag = "TI402";
  spec.channels = {channel};
  for (int r = 0; r < 3; ++r) spec.records.push_back({200 + r});
  testsupport::DataImageAlarm alarm;
  alarm.level = 1;
  alarm.onSample = 1;
  alarm.offSample = 2;
  spec.blocks = {{0x01, 1, testsupport::alarmRecords({alarm}, true)}};
  testsupport::TealContainerDescription container;
  container.keyWord = 0x13579BDF;
  container.blocks = {testsupport::tealBlock(testsupport::kTealEventBlock, testsupport::TealDataBody{spec})};
  return container;
}

TemplateSpec tealTemplate() {
  TemplateSpec spec;
  spec.sheets = {{"Report"}};
  spec.names = {at("filename", 1, 2), at("filetype", 2, 2), at("ch1name", 3, 2), at("ch1data", 6, 1),
                at("serialno", 1, 4)};
  return spec;
}

// A Lumo display file (.lds) of channel 1 (stored as 0; FI301, one
// decimal): minima 10.0, 11.0, 12.0 and maxima half a unit more, and an
// alarm of the channel at level 2.
std::vector<std::uint8_t> lumoRecording() {
  testsupport::DataImageSpec spec;
  spec.model = 0x20;
  spec.fileKind = 1;
  spec.serial = "LM0815";
  spec.channels = {testsupport::dataImageChannel(0, "FI301", "m3/h", 1)};
  for (int r = 0; r < 3; ++r) spec.records.push_back({100 + 10 * r, 105 + 10 * r});
  testsupport::DataImageAlarm alarm;
  alarm.level = 2;
  alarm.onSample = 1;
  alarm.offSample = 2;
  spec.blocks = {{0x01, 1, testsupport::alarmRecords({alarm}, true)}};
  return testsupport::buildDataImage(spec).bytes;
}

// The Lumo main template: header keys, the channel's minimum and maximum
// with its alarm states to their right.
TemplateSpec lumoTemplate() {
  TemplateSpec spec;
  spec.sheets = {{"Report"}};
  spec.names = {at("filename", 1, 2), at("filetype", 2, 2), at("ch1name", 3, 2), at("serialno", 1, 4),
                at("ch1data", 6, 1),  at("ch1al", 6, 3)};
  return spec;
}

// A Vel display file of the extended layout (.vds) of channel 1 (stored as
// 0; LI101, one decimal): minima 10.0, 11.0, 12.0 and maxima half a unit
// more, and an alarm of the channel at its second level.
testsupport::VelBuiltFile velDisplayRecording() {
  testsupport::VelFileDescription d;
  d.layout = testsupport::VelLayoutKind::Extended;
  d.kind = testsupport::VelFileKind::Display;
  d.serial = "VL0815";
  testsupport::VelChannelDescription c;
  c.number = 0;
  c.tag = "LI101";
  c.decimals = 1;
  d.channels = {c};
  d.recordCount = 3;
  d.value = [](std::uint32_t record, std::size_t column) {
    return static_cast<std::int32_t>(100 + 10 * record + (column % 2 == 1 ? 5 : 0));
  };
  testsupport::VelAlarmDescription alarm;
  alarm.channel = 0;
  alarm.level = 1;
  alarm.onRecord = 2;
  d.alarms = {alarm};
  return testsupport::buildVelFile(d);
}

// The Vel main template, its alarm list inside.
TemplateSpec velDisplayTemplate() {
  TemplateSpec spec;
  spec.sheets = {{"Report"}};
  spec.names = {at("filename", 1, 2), at("filetype", 2, 2),     at("ch1name", 3, 2),  at("serialno", 1, 4),
                at("ch1data", 6, 1),  at("alchannelno", 12, 1), at("allevel", 12, 2)};
  return spec;
}

// The main template: header keys (one prefixed, one with a comment) and the
// sample anchors in row 6; with a marker macro for an .xlsm.
TemplateSpec mainTemplate(bool macro) {
  TemplateSpec spec;
  spec.sheets = {{"Report"}};
  spec.names = {at("filename", 1, 2),   at("Rep_ValidDataCount", 2, 2), at("ch5name", 3, 2),
                at("software", 4, 2),   at("measdate", 6, 1),           at("meastime", 6, 2),
                at("ch5data", 6, 3)};
  spec.comments = {{{1, 3, 2}, "the channel's name"}};
  if (macro) spec.marker = {{1, 10, 1}, "macro ran"};
  return spec;
}

// The alarm template: the alarm list, and message anchors with comments, one
// of them both plain and as its sheet anchor.
TemplateSpec alarmTemplate() {
  TemplateSpec spec;
  spec.sheets = {{"Alarms"}};
  spec.names = {at("eventcount", 1, 2), at("alchannelno", 5, 1), at("allevel", 5, 2), at("alstartno", 5, 3),
                at("evmessage", 20, 1), at("evdate", 20, 2),     at("qmk1evdate", 20, 3)};
  spec.comments = {{{1, 20, 1}, "message text"}, {{1, 20, 2}, "message date"}, {{1, 20, 3}, "message date"}};
  return spec;
}

// The message anchors of the alarm template are looked up (and lose their
// comments) also when no message is written.
void expectMessageAnchorsWithoutComments(const std::vector<std::string>& alarms) {
  for (const char* line : {"comment 1 20 1", "comment 1 20 2", "comment 1 20 3"}) {
    EXPECT_FALSE(std::find(alarms.begin(), alarms.end(), line) != alarms.end()) << line;
  }
}

// The offices still running that the program runs of `folder` started:
// they carry its configuration folder in their environment.
std::vector<std::string> officesLeftBy(const startup::ProgramFolder& folder) {
  const std::string mark = "XDG_CONFIG_HOME=" + (folder / "config").string();
  std::vector<std::string> offices;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator("/proc", ignored)) {
    const std::string pid = entry.path().filename();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    // A process may end while it is read: that reads as nothing.
    const std::string stat = platform::readWholeFile(entry.path() / "stat").value_or("");
    const auto close = stat.rfind(')');
    if (stat.find("(soffice.bin)") == std::string::npos || close == std::string::npos ||
        stat.compare(close + 2, 1, "Z") == 0) {
      continue;
    }
    std::ifstream environFile(entry.path() / "environ");
    for (std::string variable; std::getline(environFile, variable, '\0');) {
      if (variable == mark) offices.push_back(pid);
    }
  }
  return offices;
}

class TemplateProgram : public ::testing::Test {
 protected:
  TemplateProgram() { fs::create_directories(dir_ / "templates"); }

  // Every office a run started has ended with it.
  void TearDown() override {
    std::vector<std::string> left;
    testsupport::eventually([&] { return (left = officesLeftBy(dir_)).empty(); });
    EXPECT_TRUE(left.empty()) << "soffice.bin left running: " << joined(left);
  }

  std::string buildTemplate(const std::string& name, const TemplateSpec& spec) {
    const std::string path = (dir_ / "templates" / name).string();
    testsupport::UnoTemplateBuilder().build(spec, path);
    return path;
  }

  void writeOptions(const std::string& mainTemplatePath, const std::string& more, bool separate = true) {
    dir_.writeOptions("targetformat=2\r\nexcelsourcefile=" + mainTemplatePath +
                      "\r\nexcelsourcefilealarm=" + buildTemplate("alarms.xlsx", alarmTemplate()) +
                      "\r\nexcelsourcefilealarmseparate=" + (separate ? "1" : "0") +
                      "\r\nalarminclusive=1\r\nmeasurementsinclusive=1\r\n" + more);
  }

  int convert(const fs::path& source) {
    return dir_.run({"/STARTSFROMSERVICE", "/SOURCE:" + source.string(), "/SUBFOLDER:"});
  }

  // What the independent reader sees in the workbook, one fact a line.
  std::vector<std::string> readBack(const fs::path& path) {
    const auto output = testsupport::runCommand({"/usr/bin/python3", QM_READ_WORKBOOK, path.string()});
    EXPECT_EQ(0, output.status) << output.text << "(scripts/setup installs python3-openpyxl)";
    std::vector<std::string> lines;
    std::istringstream text(output.text);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }

  static bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  static std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
  }


  // Waits until a file whose name `wanted` takes shows in a run's folder:
  // in the output folder's work folder, or for an output folder on a card in
  // the run's runtime folder; false when none came.
  bool awaitInRunFolder(const std::function<bool(const std::string&)>& wanted) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (;;) {
      for (const fs::path& runs : {dir_ / "out" / workFolder(), dir_ / "runtime"}) {
        std::error_code error;
        for (fs::directory_iterator run(runs, error), end; !error && run != end; run.increment(error)) {
          std::error_code gone;
          for (fs::directory_iterator entry(run->path(), gone), last; !gone && entry != last; entry.increment(gone)) {
            if (wanted(entry->path().filename().string())) return true;
          }
        }
      }
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // Waits until the office holds the workbook of that name open (its lock
  // file shows in the run's folder; the run noted what the office writes
  // there before).
  bool awaitLock(const std::string& workbook) const {
    const std::string lock = ".~lock." + workbook + "#";
    return awaitInRunFolder([&](const std::string& name) { return name == lock; });
  }

  std::string doneList() const { return startup::readFile(dir_ / "program" / "sourcefiledb.dat"); }

  // This user's work folder in the target folder.
  static std::string workFolder() { return ".quillmark-" + std::to_string(::geteuid()); }

  startup::ProgramFolder dir_;
};

TEST_F(TemplateProgram, ServiceStartFillsTheMainAndTheAlarmWorkbook) {
  const auto source = dir_ / "in" / "run.vev";
  testsupport::writeImage(source, velRecording().bytes);
  writeOptions(buildTemplate("report.xlsx", mainTemplate(false)), "");

  ASSERT_EQ(startup::kExitConverted, convert(source)) << dir_.lastOutput;

  const auto main = readBack(dir_ / "out" / "run.xlsx");
  EXPECT_TRUE(has(main, "cell 1 1 2 text run.vev")) << joined(main);
  EXPECT_TRUE(has(main, "cell 1 2 2 number 3.0")) << joined(main);
  EXPECT_TRUE(has(main, "cell 1 3 2 text TI205")) << joined(main);
  for (int r = 0; r < 3; ++r) {
    EXPECT_TRUE(has(main, "cell 1 " + std::to_string(6 + r) + " 3 number " + std::to_string(20 + r) + ".5"))
        << joined(main);
  }
  EXPECT_FALSE(has(main, "comment 1 3 2")) << "a named cell keeps no comment:\n" << joined(main);

  const auto alarms = readBack(dir_ / "out" / "run_AL_ML.xlsx");
  EXPECT_TRUE(has(alarms, "cell 1 1 2 number 0.0")) << joined(alarms);
  // One row per alarm from the anchors' row: level and start record as the binding hands them out.
  for (const char* line : {"cell 1 5 2 number 1.0", "cell 1 5 3 number 0.0", "cell 1 6 2 number 2.0",
                           "cell 1 6 3 number 2.0"}) {
    EXPECT_TRUE(has(alarms, line)) << line << "\n" << joined(alarms);
  }
  expectMessageAnchorsWithoutComments(alarms);
  EXPECT_TRUE(fs::exists(source));
}

// The target folder on a memory card (exFAT through FUSE), which keeps no
// owners, modes, links or extended attributes: both workbooks arrive under
// their final names and the run leaves nothing of its own there.
TEST_F(TemplateProgram, BothWorkbooksArriveOnAMemoryCard) {
  std::string whyNot;
  const auto card = testsupport::MountedImage::make(testsupport::MountedKind::ExFat, dir_ / "out", whyNot);
  if (!card) GTEST_SKIP() << whyNot;
  const auto source = dir_ / "in" / "run.vev";
  testsupport::writeImage(source, velRecording().bytes);
  writeOptions(buildTemplate("report.xlsx", mainTemplate(false)), "");

  ASSERT_EQ(startup::kExitConverted, convert(source)) << dir_.lastOutput;

  EXPECT_EQ((std::set<std::string>{"run.xlsx", "run_AL_ML.xlsx"}), testsupport::namesIn(dir_ / "out"));
  EXPECT_TRUE(has(readBack(dir_ / "out" / "run.xlsx"), "cell 1 1 2 text run.vev"));
  EXPECT_TRUE(has(readBack(dir_ / "out" / "run_AL_ML.xlsx"), "cell 1 1 2 number 0.0"));
  EXPECT_EQ("", startup::readFile(dir_ / "program" / "error.log"));
}

TEST_F(TemplateProgram, SorrelDisplayFileFillsItsListsInsideOrInTheAlarmWorkbook) {
  const std::string templatePath = buildTemplate("sorrel.xlsx", sorrelTemplate());
  for (const bool separate : {false, true}) {
    SCOPED_TRACE(separate);
    const std::string name = separate ? "separate" : "inside";
    const auto source = dir_ / "in" / (name + ".vad");
    testsupport::writeImage(source, sorrelRecording());
    writeOptions(templatePath, "", separate);

    ASSERT_EQ(startup::kExitConverted, convert(source)) << dir_.lastOutput;

    const auto main = readBack(dir_ / "out" / (name + ".xlsx"));
    for (const std::string& line :
         {"cell 1 1 2 text " + name + ".vad", std::string("cell 1 2 2 number 0.0"), std::string("cell 1 6 1 number 10.0"),
          std::string("cell 1 6 2 number 10.5"), std::string("cell 1 8 1 number 12.0"),
          std::string("cell 1 6 4 number 0.0"), std::string("cell 1 6 5 number 1.0"),
          std::string("cell 1 8 5 number 3.0"), std::string("cell 1 1 4 text SR0815"),
          std::string("cell 1 2 4 text Display File")}) {
      EXPECT_TRUE(has(main, line)) << line << "\n" << joined(main);
    }
    EXPECT_TRUE(std::any_of(main.begin(), main.end(),
                            [](const std::string& line) { return line.starts_with("cell 1 6 3 text "); }))
        << "channel 1's alarm state:\n" << joined(main);
    EXPECT_TRUE(std::any_of(main.begin(), main.end(),
                            [](const std::string& line) { return line.starts_with("cell 1 3 2 text LI1"); }))
        << joined(main);
    EXPECT_EQ(!separate, has(main, "cell 1 12 1 text 2")) << joined(main);
    EXPECT_EQ(!separate, has(main, "cell 1 12 3 text ON")) << joined(main);
    if (separate) {
      const auto alarms = readBack(dir_ / "out" / "separate_AL_ML.xlsx");
      for (const char* line : {"cell 1 1 2 number 0.0", "cell 1 5 1 text 2", "cell 1 5 2 number 2.0"}) {
        EXPECT_TRUE(has(alarms, line)) << line << "\n" << joined(alarms);
      }
      expectMessageAnchorsWithoutComments(alarms);
    } else {
      EXPECT_TRUE(has(main, "cell 1 12 2 number 2.0")) << joined(main);
    }
  }
}

TEST_F(TemplateProgram, QNFileFillsItsMainWorkbookWithTheMarksInside) {
  const auto source = dir_ / "in" / "run.qnd";
  testsupport::writeImage(source, qnRecording());
  writeOptions(buildTemplate("qn.xlsx", qnTemplate()), "messageinclusive=1\r\n", false);

  ASSERT_EQ(startup::kExitConverted, convert(source)) << dir_.lastOutput;

  const auto main = readBack(dir_ / "out" / "run.xlsx");
  for (const char* line : {"cell 1 1 2 text run.qnd", "cell 1 2 2 text DATA", "cell 1 3 2 text TI1",
                           "cell 1 6 1 number 5.0", "cell 1 8 1 number 7.0", "cell 1 6 2 text OFF",
                           "cell 1 12 1 text Start", "cell 1 1 4 text QN0815"}) {
    EXPECT_TRUE(has(main, line)) << line << "\n" << joined(main);
  }
}

TEST_F(TemplateProgram, TealEventFileFillsItsMainWorkbook) {
  const auto source = dir_ / "in" / "run.vbe";
  testsupport::writeTealContainer(source, tealRecording());
  writeOptions(buildTemplate("teal.xlsx", tealTemplate()), "");

  ASSERT_EQ(startup::kExitConverted, convert(source)) << dir_.lastOutput;

  const auto main = readBack(dir_ / "out" / "run.xlsx");
  for (const char* line : {"cell 1 1 2 text run.vbe", "cell 1 2 2 text Event File", "cell 1 3 2 text TI402",
                           "cell 1 6 1 number 20.0", "cell 1 8 1 number 20.2", "cell 1 1 4 text TL0815"}) {
    EXPECT_TRUE(has(main, line)) << line << "\n" << joined(main);
  }
  EXPECT_FALSE(has(main, "cell 1 9 1 number 20.2")) << joined(main);
  // The alarm in the separate workbook: channel and level counted from 1.
  const auto alarms = readBack(dir_ / "out" / "run_AL_ML.xlsx");
  for (const char* line : {"cell 1 5 1 number 1.0", "cell 1 5 2 number 2.0"}) {
    EXPECT_TRUE(has(alarms, line)) << line << "\n" << joined(alarms);
  }
}

TEST_F(TemplateProgram, LumoDisplayFileFillsItsMainWorkbookAndTheAlarmWorkbook) {
  const auto source = dir_ / "in" / "run.lds";
  testsupport::writeImage(source, lumoRecording());
  writeOptions(buildTemplate("lumo.xlsx", lumoTemplate()), "");

  ASSERT_EQ(startup::kExitConverted, convert(source)) << dir_.lastOutput;

  const auto main = readBack(dir_ / "out" / "run.xlsx");
  for (const char* line : {"cell 1 1 2 text run.lds", "cell 1 2 2 text Display File", "cell 1 3 2 text FI301",
                           "cell 1 1 4 text LM0815", "cell 1 6 1 number 10.0", "cell 1 6 2 number 10.5",
                           "cell 1 8 1 number 12.0", "cell 1 8 2 number 12.5"}) {
    EXPECT_TRUE(has(main, line)) << line << "\n" << joined(main);
  }
  for (const int row : {6, 8}) {
    const std::string state = "cell 1 " + std::to_string(row) + " 3 text ";
    EXPECT_TRUE(std::any_of(main.begin(), main.end(), [&](const std::string& line) { return line.starts_with(state); }))
        << "the alarm state of row " << row << ":\n" << joined(main);
  }
  EXPECT_FALSE(has(main, "cell 1 9 1 number 12.0")) << joined(main);
  const auto alarms = readBack(dir_ / "out" / "run_AL_ML.xlsx");
  for (const char* line : {"cell 1 1 2 number 0.0", "cell 1 5 1 number 1.0", "cell 1 5 2 number 2.0"}) {
    EXPECT_TRUE(has(alarms, line)) << line << "\n" << joined(alarms);
  }
}

// The .xls template goes through the office's own binary format and back
// through an independent reader of it.
TEST_F(TemplateProgram, VelExtendedDisplayFileFillsAnXlsTemplateWithItsAlarmsInside) {
  const auto source = dir_ / "in" / "run.vds";
  testsupport::writeImage(source, velDisplayRecording().bytes);
  writeOptions(buildTemplate("vel.xls", velDisplayTemplate()), "", false);

  ASSERT_EQ(startup::kExitConverted, convert(source)) << dir_.lastOutput;

  const auto main = readBack(dir_ / "out" / "run.xls");
  for (const char* line : {"cell 1 1 2 text run.vds", "cell 1 2 2 text Display file extended",
                           "cell 1 3 2 text LI101", "cell 1 1 4 text VL0815", "cell 1 6 1 number 10.0",
                           "cell 1 6 2 number 10.5", "cell 1 8 1 number 12.0", "cell 1 8 2 number 12.5",
                           "cell 1 12 1 number 1.0", "cell 1 12 2 number 2.0"}) {
    EXPECT_TRUE(has(main, line)) << line << "\n" << joined(main);
  }
  EXPECT_FALSE(has(main, "cell 1 9 1 number 12.0")) << joined(main);
}

TEST_F(TemplateProgram, WithoutTemplateTheDefaultWorkbookIsFilled) {
  const auto source = dir_ / "in" / "run.vev";
  testsupport::writeImage(source, velRecording().bytes);
  dir_.writeOptions("targetformat=2\r\nmeasurementsinclusive=1\r\n");

  ASSERT_EQ(startup::kExitConverted, convert(source)) << dir_.lastOutput;

  const auto lines = readBack(dir_ / "out" / "run.xlsx");
  for (const char* line : {"name 0 qmk1serialno 1 1 2", "name 0 qmk1ch1data 1 8 4", "cell 1 2 2 text run.vev",
                           "cell 1 5 2 number 3.0", "format 1 8 1 @", "format 1 10 1 @"}) {
    EXPECT_TRUE(has(lines, line)) << line << "\n" << joined(lines);
  }
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.starts_with("cell 1 10 1 text "); }))
      << "the third sample's date:\n" << joined(lines);
}

TEST_F(TemplateProgram, MacroRunsOnlyWithRunExcelMakro) {
  const auto source = dir_ / "in" / "run.vev";
  const std::string templatePath = buildTemplate("report.xlsm", mainTemplate(true));
  for (const int run : {0, 1}) {
    SCOPED_TRACE(run);
    testsupport::writeImage(source, velRecording().bytes);
    writeOptions(templatePath, "runexcelmakro=" + std::to_string(run) + "\r\n");
    const fs::path workbook = dir_ / "out" / ("run" + std::to_string(run) + ".xlsm");
    ASSERT_EQ(startup::kExitConverted,
              dir_.run({"/STARTSFROMSERVICE", "/SOURCE:" + source.string(), "/SUBFOLDER:",
                        "/TARGET:" + (dir_ / "out" / ("run" + std::to_string(run))).string()}))
        << dir_.lastOutput;
    const auto lines = readBack(workbook);
    EXPECT_EQ(run == 1, has(lines, "cell 1 10 1 text macro ran")) << joined(lines);
    EXPECT_TRUE(has(lines, "cell 1 2 2 number 3.0")) << joined(lines);
    fs::remove(dir_ / "program" / "sourcefiledb.dat");
  }
}

TEST_F(TemplateProgram, DamagedFileExitsNonZeroWithItsOpeningKeysInTheErrorWorkbook) {
  const auto source = dir_ / "in" / "run.vev";
  testsupport::VelBuiltFile built = velRecording();
  built.bytes[built.dataAt] ^= 0x01;  // the body no longer matches its CRC
  testsupport::writeImage(source, built.bytes);
  writeOptions(buildTemplate("report.xlsx", mainTemplate(false)), "");

  EXPECT_NE(startup::kExitConverted, convert(source)) << dir_.lastOutput;

  const auto lines = readBack(dir_ / "out" / "run.Error.xlsx");
  EXPECT_TRUE(has(lines, "cell 1 1 2 text run.vev")) << joined(lines);
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.starts_with("cell 1 4 2 text Quillmark "); }))
      << joined(lines);
  EXPECT_FALSE(std::any_of(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.starts_with("cell 1 2 2 "); }))
      << joined(lines);
  EXPECT_TRUE(fs::exists(dir_ / "in" / "run.vev.Error.vev"));
}

// A signal ends a fill as it ends a CSV conversion: nothing saved, no
// workbook under any name, the source as it was.
TEST_F(TemplateProgram, InterruptEndsTheFillWithoutWorkbookAndKeepsTheSource) {
  const auto source = dir_ / "in" / "run.vev";
  const auto bytes = velRecording(100000).bytes;
  const struct {
    const char* label;
    bool withTemplate;  // else the office makes the workbook and stores it
  } cases[] = {{"a copy of the template", true}, {"the office's default workbook", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    testsupport::writeImage(source, bytes);
    writeOptions(c.withTemplate ? buildTemplate("report.xlsx", mainTemplate(false)) : "", "", false);
    const pid_t pid = dir_.start({"/STARTSFROMSERVICE", "/SOURCE:" + source.string(), "/SUBFOLDER:"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(awaitLock("run.xlsx")) << "the office never held the workbook";
    ::kill(pid, SIGTERM);

    EXPECT_EQ(startup::kExitBySignal + SIGTERM, dir_.wait(pid)) << dir_.outputOf(pid);
    EXPECT_EQ(std::set<std::string>{}, namesIn(dir_ / "out"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), startup::readFile(source));
    EXPECT_EQ("", doneList());
  }
}

// An office lost in a fill is the target's fault: no workbook and no lock
// file under any name, the source as it was and unlisted for the next scan.
TEST_F(TemplateProgram, KilledOfficeCostsNoRecording) {
  const auto source = dir_ / "in" / "run.vev";
  const auto bytes = velRecording(100000).bytes;
  testsupport::writeImage(source, bytes);
  writeOptions(buildTemplate("report.xlsx", mainTemplate(false)), "", false);
  const pid_t pid = dir_.start({"/STARTSFROMSERVICE", "/SOURCE:" + source.string(), "/SUBFOLDER:"});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(awaitLock("run.xlsx")) << "the office never held the workbook";
  for (const std::string& office : officesLeftBy(dir_)) ::kill(std::stoi(office), SIGKILL);

  EXPECT_EQ(startup::kExitConversionFailed, dir_.wait(pid)) << dir_.outputOf(pid);
  EXPECT_EQ(std::set<std::string>{}, namesIn(dir_ / "out"));
  EXPECT_EQ((std::set<std::string>{"report.xlsx", "alarms.xlsx"}), namesIn(dir_ / "templates"));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), startup::readFile(source));
  EXPECT_EQ("", doneList());
}

// A run killed while it fills either workbook, or while the office saves
// one, leaves none of them under a final name; the next run of the file
// writes the plain names whole and takes away all the killed one left (its
// workbooks, also one the office saved anew, the office's locks and save
// files, its folder and the work folder). On a memory card (exFAT through
// FUSE), where nothing lasting tells a file, the run makes no hidden name:
// the killed run leaves nothing there.
struct KilledFill {
  const char* label;
  const char* killedIn;
  bool separate;
  std::uint32_t records;  // enough to find the fill of that workbook under way
  bool inTheSave;         // killed once the office's save file shows, else once it holds the workbook
  std::set<std::string> written;
  bool onACard = false;
};

void PrintTo(const KilledFill& fill, std::ostream* out) { *out << fill.label; }

const KilledFill kKilledFills[] = {
    {"InTheFill", "run.xlsx", false, 100000, false, {"run.xlsx"}},
    {"InTheSave", "run.xlsx", false, 100000, true, {"run.xlsx"}},
    {"InTheAlarmFill", "run_AL_ML.xlsx", true, 3, false, {"run.xlsx", "run_AL_ML.xlsx"}},
    {"InTheSaveOnACard", "run.xlsx", true, 100000, true, {"run.xlsx", "run_AL_ML.xlsx"}, true},
};

// Each kill a test of its own: a fill of 100000 records and its rerun take
// their time on a loaded machine.
class KilledTemplateRun : public TemplateProgram, public ::testing::WithParamInterface<KilledFill> {};

TEST_P(KilledTemplateRun, LeavesNoWorkbookUnderTheFinalName) {
  const KilledFill& c = GetParam();
  const auto source = dir_ / "in" / "run.vev";
  std::optional<testsupport::MountedImage> card;
  if (c.onACard) {
    std::string whyNot;
    card = testsupport::MountedImage::make(testsupport::MountedKind::ExFat, dir_ / "out", whyNot);
    if (!card) GTEST_SKIP() << whyNot;
  }
  testsupport::writeImage(source, velRecording(c.records).bytes);
  writeOptions(buildTemplate("report.xlsx", mainTemplate(false)), "", c.separate);
  const pid_t pid = dir_.start({"/STARTSFROMSERVICE", "/SOURCE:" + source.string(), "/SUBFOLDER:"});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(awaitLock(c.killedIn)) << "the office never held the workbook";
  if (c.inTheSave) {
    ASSERT_TRUE(awaitInRunFolder([](const std::string& name) { return name.starts_with("lu") && name.ends_with(".tmp"); }))
        << "the office's save was never seen";
  }
  ::kill(pid, SIGKILL);
  dir_.wait(pid);
  EXPECT_EQ(c.onACard ? std::set<std::string>{} : std::set<std::string>{workFolder()}, namesIn(dir_ / "out"));

  testsupport::writeImage(source, velRecording().bytes);
  ASSERT_EQ(startup::kExitConverted, convert(source)) << dir_.lastOutput;
  EXPECT_EQ(c.written, namesIn(dir_ / "out")) << "the plain names, and no work folder";
  const auto lines = readBack(dir_ / "out" / "run.xlsx");
  EXPECT_TRUE(has(lines, "cell 1 2 2 number 3.0")) << joined(lines);
}

INSTANTIATE_TEST_SUITE_P(TemplateProgram, KilledTemplateRun, ::testing::ValuesIn(kKilledFills),
                         [](const auto& info) { return std::string(info.param.label); });

// A template on a share the user may only read: the office works on a copy.
TEST_F(TemplateProgram, ReadOnlyXltTemplateConverts) {
  const fs::path share = dir_ / "share";
  const fs::path mounted = dir_ / "readonly";
  fs::create_directories(share);
  fs::create_directories(mounted);
  testsupport::UnoTemplateBuilder().build(mainTemplate(false), (share / "main.xlt").string());
  const testsupport::ReadOnlyView view(share, mounted);
  if (!view.error().empty()) GTEST_SKIP() << view.error();

  const auto source = dir_ / "in" / "run.vev";
  testsupport::writeImage(source, velRecording().bytes);
  writeOptions((mounted / "main.xlt").string(), "", false);
  ASSERT_EQ(startup::kExitConverted, convert(source)) << dir_.lastOutput;

  // The output takes the template's format, which the reader knows as .xls.
  fs::copy_file(dir_ / "out" / "run.xlt", dir_ / "run.xls");
  const auto lines = readBack(dir_ / "run.xls");
  EXPECT_TRUE(has(lines, "cell 1 2 2 number 3.0")) << joined(lines);
  EXPECT_EQ(std::set<std::string>{"main.xlt"}, namesIn(share)) << "no lock beside the template";
}

// A write the office refuses fails the file with one report that says which
// cell and why; a protected sheet keeps the workbook under its ".Error." name.
TEST_F(TemplateProgram, RefusedWriteIsReportedOnceInWords) {
  const auto source = dir_ / "in" / "run.vev";
  testsupport::writeImage(source, velRecording().bytes);
  auto spec = mainTemplate(false);
  spec.sheets[0].protectedSheet = true;
  writeOptions(buildTemplate("report.xlsx", spec), "", false);

  EXPECT_EQ(startup::kExitConversionFailed, convert(source)) << dir_.lastOutput;

  const std::string log = startup::readFile(dir_ / "program" / "error.log");
  EXPECT_EQ(1, std::count(log.begin(), log.end(), '\n')) << log;
  EXPECT_NE(std::string::npos,
            log.find("Errordescription: the office refused to write cell B1 of sheet 'Report': the sheet is protected"))
      << log;
  EXPECT_EQ(std::set<std::string>{"run.Error.xlsx"}, namesIn(dir_ / "out"));
}

// Two runs of the user fill their workbooks side by side in one target
// folder, each macro saving a file and a folder with a file in it, of one
// name each, beside its workbook while the other run works: each run takes
// only what its own macro saved, both workbooks end whole, the files and
// folders beside them (the second numbered), and nothing is left in the
// work folder.
TEST_F(TemplateProgram, TwoMacroRunsSideBySideEachPlaceTheirOwnFiles) {
  auto spec = mainTemplate(true);
  spec.savedAfterMilliseconds = {3000, {"note.txt", "notes/note.txt"}};
  writeOptions(buildTemplate("report.xlsm", spec), "runexcelmakro=1\r\n", false);
  std::vector<pid_t> runs;
  for (const char* name : {"a", "b"}) {
    const auto source = dir_ / "in" / (std::string(name) + ".vev");
    testsupport::writeImage(source, velRecording().bytes);
    runs.push_back(dir_.start({"/STARTSFROMSERVICE", "/SOURCE:" + source.string(), "/SUBFOLDER:"}));
    ASSERT_GT(runs.back(), 0);
  }

  for (const pid_t run : runs) EXPECT_EQ(startup::kExitConverted, dir_.wait(run)) << dir_.outputOf(run);
  EXPECT_EQ((std::set<std::string>{"a.xlsm", "b.xlsm", "note.txt", "note1.txt", "notes", "notes1"}),
            namesIn(dir_ / "out"));
  for (const char* workbook : {"a.xlsm", "b.xlsm"}) {
    const auto lines = readBack(dir_ / "out" / workbook);
    EXPECT_TRUE(has(lines, "cell 1 10 1 text macro ran")) << workbook << "\n" << joined(lines);
    EXPECT_TRUE(has(lines, "cell 1 2 2 number 3.0")) << workbook << "\n" << joined(lines);
  }
  // Each note names the workbook whose macro saved it.
  for (const auto& notes : {std::vector<fs::path>{"note.txt", "note1.txt"},
                            std::vector<fs::path>{"notes/note.txt", "notes1/note.txt"}}) {
    std::set<std::string> workbooks;
    for (const fs::path& note : notes) {
      std::istringstream text(startup::readFile(dir_ / "out" / note));
      std::string workbook;
      text >> workbook;
      workbooks.insert(workbook);
    }
    EXPECT_EQ((std::set<std::string>{"a.xlsm", "b.xlsm"}), workbooks) << notes.front();
  }
}

// The target folder on a memory card, the run working beside the user's
// runtime folder: what the macro saved, a file and a folder with a file in
// it, arrives beside the workbook whole, and nothing temporary or hidden
// stays.
TEST_F(TemplateProgram, MacroFilesArriveOnAMemoryCard) {
  std::string whyNot;
  const auto card = testsupport::MountedImage::make(testsupport::MountedKind::ExFat, dir_ / "out", whyNot);
  if (!card) GTEST_SKIP() << whyNot;
  auto spec = mainTemplate(true);
  spec.savedAfterMilliseconds = {0, {"note.txt", "notes/note.txt"}};
  writeOptions(buildTemplate("report.xlsm", spec), "runexcelmakro=1\r\n", false);
  const auto source = dir_ / "in" / "run.vev";
  testsupport::writeImage(source, velRecording().bytes);

  ASSERT_EQ(startup::kExitConverted, convert(source)) << dir_.lastOutput;

  EXPECT_EQ((std::set<std::string>{"note.txt", "notes", "run.xlsm"}), namesIn(dir_ / "out"));
  EXPECT_EQ(std::set<std::string>{"note.txt"}, namesIn(dir_ / "out" / "notes"));
  for (const fs::path note : {"note.txt", "notes/note.txt"}) {
    EXPECT_EQ("run.xlsm", startup::readFile(dir_ / "out" / note).substr(0, 8)) << note;
  }
  EXPECT_TRUE(has(readBack(dir_ / "out" / "run.xlsm"), "cell 1 10 1 text macro ran"));
  EXPECT_EQ("", startup::readFile(dir_ / "program" / "error.log"));
}

}  // namespace
}  // namespace qm::templates
