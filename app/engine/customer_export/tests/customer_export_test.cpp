// The customer text export on builder-made files read through the reader
// libraries of the program folder: one table of recordings and option
// settings, each with the whole text it must give.
#include "app/engine/customer_export/customer_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "app/engine/tests/engine_test_context.h"
#include "app/engine/tests/recording_run_page.h"
#include "app/services/program/program_context.h"
#include "platform/files/file_replace.h"
#include "testsupport/damage.h"
#include "testsupport/data_image_builder.h"
#include "testsupport/qn_file_builder.h"
#include "testsupport/sorrel_file_builder.h"
#include "testsupport/teal_container_builder.h"
#include "testsupport/vel_file_builder.h"

namespace qm::engine {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kQnStart = 1716555909;  // 2024-05-24 13:05:09 UTC

// A file image together with the extension, without a dot, that it is written under; the extension
// picks the reader.
struct Recording {
  std::string extension;
  std::vector<std::uint8_t> bytes;
};

// Three scans one second apart of three channels in the file order 1, 3, 2:
// a 2-byte one with a decimal, a 4-byte one without tag, a float one.
Recording qnFile() {
  testsupport::QnFileDescription file;
  file.startEndTime = {kQnStart, 0, kQnStart + 2, 0};
  testsupport::QnChannelDescription temp{.tag = "TEMP", .name = "Oven", .unit = "degC", .width = 2};
  temp.word4 = 0;
  temp.word76 = 1;
  temp.position = 0;
  testsupport::QnChannelDescription count{.tag = "", .name = "Counter", .unit = "", .width = 4};
  count.word4 = 2;
  count.position = 1;
  testsupport::QnChannelDescription flow{.tag = "FLOW", .name = "Flow", .unit = "l/min", .width = 4, .isFloat = true};
  flow.word4 = 1;
  flow.position = 2;
  file.channels = {temp, count, flow};
  testsupport::QnFifoDescription fifo;
  fifo.samplingInterval = 1000;
  // Per channel number, the slots give: 1 gets 200+i, printed 20, 20,1 and 20,2 with its decimal;
  // 2 gets the float 0.25·i, printed 0, 0,25 and 0,5; 3 gets 3·i, printed 0, 3 and 6. kQnAll shows
  // all three.
  for (std::uint32_t i = 0; i < 3; ++i) {
    testsupport::QnScan scan;
    scan.seconds = kQnStart + static_cast<std::int32_t>(i);
    // Slots in the order of the channel numbers.
    scan.slots = {{0, 200 + i}, {0, std::bit_cast<std::uint32_t>(0.25f * float(i))}, {0, 3 * i}};
    fifo.scans.push_back(scan);
  }
  file.units = {{.fifos = {fifo}}};
  return {"qnd", testsupport::buildQnFile(file).bytes};
}

// Values in their number text form: a 4-byte channel with one decimal and a
// float one, three scans.
Recording qnNumbers() {
  testsupport::QnFileDescription file;
  file.startEndTime = {kQnStart, 0, kQnStart + 2, 0};
  testsupport::QnChannelDescription tenths{.tag = "INT", .name = "", .unit = "", .width = 4};
  tenths.word76 = 1;
  tenths.position = 0;
  testsupport::QnChannelDescription floats{.tag = "FLT", .name = "", .unit = "", .width = 4, .isFloat = true};
  floats.word4 = 1;
  floats.position = 1;
  file.channels = {tenths, floats};
  // With one decimal, -20'000'000 is expected as -2000000, 20'000'005 as 2000000,5 and -5 as -0,5,
  // all without an exponent.
  const std::int32_t raw[] = {-20'000'000, 20'000'005, -5};
  // The floats are expected as 1E+15, as 2,439601E-12 and as 123,456, as the qnNumbers case lists.
  const float real[] = {1e15f, 2.4396010479467976e-12f, 123.456f};
  testsupport::QnFifoDescription fifo;
  fifo.samplingInterval = 1000;
  for (std::uint32_t i = 0; i < 3; ++i) {
    testsupport::QnScan scan;
    scan.seconds = kQnStart + static_cast<std::int32_t>(i);
    scan.slots = {{0, static_cast<std::uint32_t>(raw[i])}, {0, std::bit_cast<std::uint32_t>(real[i])}};
    fifo.scans.push_back(scan);
  }
  file.units = {{.fifos = {fifo}}};
  return {"qnd", testsupport::buildQnFile(file).bytes};
}

testsupport::VelChannelDescription velChannel(std::int16_t number, std::string tag, std::uint8_t decimals,
                                              std::uint8_t kind = 0) {
  testsupport::VelChannelDescription c;
  c.number = number;  // the channel is number + 1
  c.tag = std::move(tag);
  c.decimals = decimals;
  c.kind = kind;
  return c;
}

// Three records; a column's values: record x 10 + column, less 20.
testsupport::VelFileDescription velFile(testsupport::VelLayoutKind layout, testsupport::VelFileKind kind,
                                        std::vector<testsupport::VelChannelDescription> channels) {
  testsupport::VelFileDescription d;
  d.layout = layout;
  d.kind = kind;
  d.triggerTime = testsupport::calendarStamp(2024, 3, 1, 12, 0, 0);
  d.recordCount = 3;
  d.channels = std::move(channels);
  // Example: record 0, column 0 gives -20, printed -2 with one decimal; record 2, column 3 gives
  // 3, printed 0,03 with two decimals.
  d.value = [](std::uint32_t record, std::size_t column) {
    return static_cast<std::int32_t>(record * 10 + column) - 20;
  };
  return d;
}

// Channels 1 (one decimal), 2 without tag, 3, and the math channel 31 (two decimals).
Recording velEvent() {
  // The second channel has no tag, so its lines are expected to begin with the id text CH02.
  const auto file = velFile(testsupport::VelLayoutKind::Standard, testsupport::VelFileKind::Event,
                            {velChannel(0, "TI101", 1), velChannel(1, "", 0), velChannel(2, "LI3", 0),
                             velChannel(30, "FQ", 2, testsupport::kVelMathKind)});
  return {"vev", testsupport::buildVelFile(file).bytes};
}

// One channel with one decimal. The expected lines pair -2 with -1,9, which are the raw values -20
// and -19.
Recording velDisplay() {
  return {"vds", testsupport::buildVelFile(velFile(testsupport::VelLayoutKind::Standard,
                                                   testsupport::VelFileKind::Display, {velChannel(4, "LI5", 1)}))
                     .bytes};
}

// The math channel has no decimals, so its raw -19 is expected as -19; the lines match the
// standard layout.
Recording velExtendedEvent() {
  return {"vev", testsupport::buildVelFile(velFile(testsupport::VelLayoutKind::Extended,
                                                   testsupport::VelFileKind::Event,
                                                   {velChannel(7, "MEAS", 1),
                                                    velChannel(269, "CALC", 0, testsupport::kVelMathKind)}))
                     .bytes};
}

// Fixed-layout event file: channel 1 with a tag, channel 3 without, three
// samples one second apart.
Recording sorrelEvent() {
  // Two channels and three samples; the second channel is renumbered to 3 and has no tag and no
  // decimals.
  testsupport::SorrelFileDescription d = testsupport::sorrelSample(2, 3);
  d.kind = testsupport::SorrelFileKind::Event;
  d.channels[0].tag = "TI1";
  d.channels[1].number = 3;
  d.channels[1].tag = "";
  d.channels[1].decimals = 0;
  d.intervalUnit = 1000;
  d.intervalValue = 1000;
  // The first sample lies two seconds before the last one, which gives three samples one second
  // apart.
  d.firstTime = {.seconds = d.lastTime.seconds - 2, .unit = 1000, .value = d.lastTime.value};
  // Example: channel 0, sample 1 gives -3, printed -0,3 with the decimal; channel 1, sample 2
  // gives 104.
  d.value = [](std::size_t c, std::int32_t p, int) { return static_cast<std::int32_t>(c) * 100 + p * 7 - 10; };
  return {"vae", testsupport::buildSorrelFixedFile(d).bytes};
}

// Fixed-layout display file: an 8-byte channel 2 between channel 1 (2 bytes,
// one decimal) and channel 3 (4 bytes); two samples one second apart.
Recording sorrelOddWidthDisplay() {
  testsupport::SorrelFileDescription d = testsupport::sorrelSample(3, 2);
  d.channels[0].tag = "TI1";
  d.channels[1].tag = "WIDE";
  d.channels[1].flags = 0x8;
  d.channels[2].tag = "CNT";
  d.channels[2].flags = 0x4;
  d.channels[2].decimals = 0;
  d.intervalUnit = 1000;
  d.intervalValue = 1000;
  d.firstTime = {.seconds = d.lastTime.seconds - 1, .unit = 1000, .value = d.lastTime.value};
  // k adds 0 or 1, so each maximum lies one raw unit above its minimum, as in 190;191 for CNT.
  d.value = [](std::size_t c, std::int32_t p, int k) { return static_cast<std::int32_t>(c) * 100 + p * 7 - 10 + k; };
  return {"vad", testsupport::buildSorrelFixedFile(d).bytes};
}

// A keyed container holding an event data image: a channel with a tag and
// one decimal, one without tag; three records.
Recording tealEvent() {
  testsupport::DataImageSpec image;
  image.fileKind = 0;
  testsupport::DataImageChannel tagged;
  tagged.tag = "TI401";
  testsupport::DataImageChannel untagged;
  untagged.number = 2;
  untagged.tag = "";
  untagged.decimals = 0;
  image.channels = {tagged, untagged};
  // Each pair holds the two channels' raw values of one record: 200 is printed 20 with one
  // decimal, and -5 stays -5.
  image.records = {{200, -5}, {201, 6}, {202, 7}};
  testsupport::TealContainerDescription container;
  container.keyWord = 0x13579BDF;
  container.blocks = {testsupport::tealBlock(testsupport::kTealEventBlock, testsupport::TealDataBody{image})};
  return {"vbe", testsupport::buildTealContainer(container).bytes};
}

// The "lds" extension has no customer reader, so the export is expected to fail with one report
// and an empty file.
Recording lumoDisplay() {
  testsupport::DataImageSpec spec;
  spec.channels = {testsupport::DataImageChannel{}};
  spec.records = {{200, 210}, {201, 211}};
  return {"lds", testsupport::buildDataImage(spec).bytes};
}

// The image is cut to 40 bytes, so reading the QN header fails.
Recording unreadableQn() { return {"qnd", testsupport::truncatedAt(qnFile().bytes, 40)}; }

using Setup = std::function<void(testing::EngineTestContext&)>;

void channels(testing::EngineTestContext& engine, std::vector<std::string> list) {
  engine.program().options.channellist = std::move(list);
}

// Each Setup sets only the options its case needs, on a fresh context.
Setup list(std::vector<std::string> entries) {
  return [entries](testing::EngineTestContext& engine) { channels(engine, entries); };
}

// Turns the window on with TimeSelect "1" and shows every channel.
Setup window(std::string start, std::string stop) {
  return [start, stop](testing::EngineTestContext& engine) {
    channels(engine, {"ALL"});
    auto& options = engine.program().options;
    options.TimeSelect = "1";
    options.TimeStart = start;
    options.TimeStop = stop;
  };
}

// Each row is one recording with one option setting; result and text are the expected return value
// and the whole text of the .tmp file.
struct Case {
  const char* name;
  Recording (*recording)();
  Setup setup;
  std::int16_t result;
  std::string text;
  // The error reports the run leaves, under the export's name.
  std::size_t reports = 0;
  // A line the status list must show.
  std::optional<std::string> status = std::nullopt;
};

// The lines of qnFile with every channel, three lines per scan second; several cases expect slices
// of this text.
const std::string kQnAll =
    "TEMP;24.05.24 13:05:09;20\r\n;24.05.24 13:05:09;0\r\nFLOW;24.05.24 13:05:09;0\r\n"
    "TEMP;24.05.24 13:05:10;20,1\r\n;24.05.24 13:05:10;3\r\nFLOW;24.05.24 13:05:10;0,25\r\n"
    "TEMP;24.05.24 13:05:11;20,2\r\n;24.05.24 13:05:11;6\r\nFLOW;24.05.24 13:05:11;0,5\r\n";

// A Sorrel tag keeps the blanks of its 31 places.
std::string sorrelTag(const std::string& tag) { return tag + std::string(31 - tag.size(), ' '); }
const std::string kSorrelTag = sorrelTag("TI1");

// Each case runs on its own context and checks the result, the whole .tmp text, the report count
// and, where one is given, a status line.
const Case kCases[] = {
    {"qn: ALL writes every channel in file order; an empty tag leaves the field empty", qnFile, list({"all"}), 0,
     kQnAll},
    {"qn: 1|3", qnFile, list({"1", "3"}), 0,
     "TEMP;24.05.24 13:05:09;20\r\n;24.05.24 13:05:09;0\r\n"
     "TEMP;24.05.24 13:05:10;20,1\r\n;24.05.24 13:05:10;3\r\n"
     "TEMP;24.05.24 13:05:11;20,2\r\n;24.05.24 13:05:11;6\r\n"},
    {"qn: the scan of a sample ends at the highest listed channel, 2 after it is cut", qnFile,
     list({"2", "1", "3"}), 0,
     "TEMP;24.05.24 13:05:09;20\r\n;24.05.24 13:05:09;0\r\n"
     "TEMP;24.05.24 13:05:10;20,1\r\n;24.05.24 13:05:10;3\r\n"
     "TEMP;24.05.24 13:05:11;20,2\r\n;24.05.24 13:05:11;6\r\n"},
    {"qn: a number no channel bears gives no line and no early end", qnFile, list({"9", "2"}), 0,
     "FLOW;24.05.24 13:05:09;0\r\nFLOW;24.05.24 13:05:10;0,25\r\nFLOW;24.05.24 13:05:11;0,5\r\n"},
    {"qn: an empty list gives an empty file", qnFile, list({}), 0, ""},
    {"qn: a list without numbers gives an empty file", qnFile, list({"x", ""}), 0, ""},
    {"qn: the time window keeps the samples inside, both ends included", qnFile, window("13:05:10", "13:05:11"), 0,
     kQnAll.substr(kQnAll.find("TEMP;24.05.24 13:05:10"))},
    {"qn: a window no sample meets gives an empty file", qnFile, window("14:00:00", "15:00:00"), 0, ""},
    {"qn: a list separator equal to the decimal separator is written as it is", qnFile,
     [](testing::EngineTestContext& engine) {
       channels(engine, {"1"});
       // All three separators are set to commas, so a value such as 20,1 is expected unquoted
       // beside the comma-separated fields.
       engine.setSeparators(",", ",", ",");
     },
     0,
     "TEMP,24.05.24 13:05:09,20\r\nTEMP,24.05.24 13:05:10,20,1\r\nTEMP,24.05.24 13:05:11,20,2\r\n"},
    {"qn: whole numbers in plain digits, others at most 15 significant digits", qnNumbers, list({"ALL"}), 0,
     "INT;24.05.24 13:05:09;-2000000\r\nFLT;24.05.24 13:05:09;1E+15\r\n"
     "INT;24.05.24 13:05:10;2000000,5\r\nFLT;24.05.24 13:05:10;2,439601E-12\r\n"
     "INT;24.05.24 13:05:11;-0,5\r\nFLT;24.05.24 13:05:11;123,456\r\n"},
    {"vel event: ALL; an empty tag gives the channel's id text", velEvent, list({"ALL"}), 0,
     "TI101;01.03.24 12:00:00;-2\r\nCH02;01.03.24 12:00:00;-19\r\nLI3;01.03.24 12:00:00;-18\r\n"
     "FQ;01.03.24 12:00:00;-0,17\r\n"
     "TI101;01.03.24 12:00:01;-1\r\nCH02;01.03.24 12:00:01;-9\r\nLI3;01.03.24 12:00:01;-8\r\n"
     "FQ;01.03.24 12:00:01;-0,07\r\n"
     "TI101;01.03.24 12:00:02;0\r\nCH02;01.03.24 12:00:02;1\r\nLI3;01.03.24 12:00:02;2\r\n"
     "FQ;01.03.24 12:00:02;0,03\r\n"},
    {"vel event: 1|3", velEvent, list({"3", "1"}), 0,
     "TI101;01.03.24 12:00:00;-2\r\nLI3;01.03.24 12:00:00;-18\r\n"
     "TI101;01.03.24 12:00:01;-1\r\nLI3;01.03.24 12:00:01;-8\r\n"
     "TI101;01.03.24 12:00:02;0\r\nLI3;01.03.24 12:00:02;2\r\n"},
    {"vel display: minimum and maximum, the sample count in the status list", velDisplay, list({"ALL"}), 0,
     "LI5;01.03.24 12:00:00;-2;-1,9\r\nLI5;01.03.24 12:00:01;-1;-0,9\r\nLI5;01.03.24 12:00:02;0;0,1\r\n", 0,
     "3"},
    {"vel extended event: lines as a standard one", velExtendedEvent, list({"ALL"}), 0,
     "MEAS;01.03.24 12:00:00;-2\r\nCALC;01.03.24 12:00:00;-19\r\n"
     "MEAS;01.03.24 12:00:01;-1\r\nCALC;01.03.24 12:00:01;-9\r\n"
     "MEAS;01.03.24 12:00:02;0\r\nCALC;01.03.24 12:00:02;1\r\n"},
    {"sorrel event: a tag as it is, an empty one gives the channel's id text", sorrelEvent, list({"ALL"}), 0,
     kSorrelTag + ";14.11.23 22:13:18;-1\r\nCH003;14.11.23 22:13:18;90\r\n" + kSorrelTag +
         ";14.11.23 22:13:19;-0,3\r\nCH003;14.11.23 22:13:19;97\r\n" + kSorrelTag +
         ";14.11.23 22:13:20;0,4\r\nCH003;14.11.23 22:13:20;104\r\n"},
    {"sorrel display: a channel without values has empty values, the others theirs", sorrelOddWidthDisplay,
     list({"ALL"}), 0,
     kSorrelTag + ";14.11.23 22:13:19;-1;-0,9\r\n" + sorrelTag("WIDE") + ";14.11.23 22:13:19;;\r\n" +
         sorrelTag("CNT") + ";14.11.23 22:13:19;190;191\r\n" + kSorrelTag + ";14.11.23 22:13:20;-0,3;-0,2\r\n" +
         sorrelTag("WIDE") + ";14.11.23 22:13:20;;\r\n" + sorrelTag("CNT") + ";14.11.23 22:13:20;197;198\r\n"},
    {"teal event: an empty tag gives the channel's id text", tealEvent, list({"ALL"}), 0,
     "TI401;01.03.24 12:00:00;20\r\nCH003;01.03.24 12:00:00;-5\r\nTI401;01.03.24 12:00:01;20,1\r\n"
     "CH003;01.03.24 12:00:01;6\r\nTI401;01.03.24 12:00:02;20,2\r\nCH003;01.03.24 12:00:02;7\r\n"},
    {"lumo: nothing is read", lumoDisplay, list({"ALL"}), 1, "", 1},
    {"an unreadable header", unreadableQn, list({"ALL"}), 1, "", 1},
};

std::size_t reportsIn(const std::string& log) {
  std::size_t reports = 0;
  std::istringstream lines(log);
  // Each non-empty line of the log counts as one report.
  for (std::string line; std::getline(lines, line);) reports += !line.empty();
  return reports;
}

TEST(CustomerExport, WritesTheLinesOfEachRecordingAndSetting) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    testing::EngineTestContext engine;
    testing::RecordingRunPage page;
    // An active run page makes status lines appear in page.lines, where the status check looks for
    // them.
    engine.program().runtime.runpageactive = true;
    engine.program().runtime.runform = &page;
    c.setup(engine);
    const Recording recording = c.recording();
    const fs::path source = engine.folder() / ("run." + recording.extension);
    testsupport::writeImage(source, recording.bytes);
    const fs::path target = engine.folder() / "run";

    EXPECT_EQ(c.result, fkt_convertMeridane(*engine, source.string(), target.string(), false));
    // The output is read from the .tmp name in every case; failing cases expect an empty text
    // there.
    EXPECT_EQ(c.text, testing::fileText(fs::path(target).concat(".tmp")));
    EXPECT_EQ(c.reports, reportsIn(engine.errorLog())) << engine.errorLog();
    if (c.reports > 0) {
      // A report has to name the export's procedure.
      EXPECT_NE(std::string::npos, engine.errorLog().find(" fkt_convertMeridane of Modul mod_convertcustomer ;"));
    }
    if (c.status) {
      EXPECT_NE(page.lines.end(), std::find(page.lines.begin(), page.lines.end(), *c.status));
    }
  }
}

struct Printed {
  std::string printer;
  std::string name;
  std::string text;
  std::int32_t orientation;
  bool operator==(const Printed&) const = default;
};

TEST(CustomerExport, PrintsACompleteOutputOnPrinterOneOnly) {
  testing::EngineTestContext engine;
  std::vector<Printed> printed;
  // Both printers record what they receive, so a call to the second one would show up in printed.
  engine->printing.PrintFile = [&](const std::string& name, int fd, std::int32_t orientation) {
    printed.push_back({"1", name, platform::readWholeFile(fd).value_or("<unreadable>"), orientation});
    return true;
  };
  engine->printing.PrintFile2 = [&](const std::string& name, int fd, std::int32_t orientation) {
    printed.push_back({"2", name, platform::readWholeFile(fd).value_or("<unreadable>"), orientation});
    return true;
  };
  auto& options = engine.program().options;
  options.channellist = {"ALL"};
  // Both print switches are on, yet only printer 1 is expected to print.
  options.printfile = true;
  options.printfile2 = true;
  options.printerorientationland = 1;
  const fs::path target = engine.folder() / "run";
  std::vector<std::string> written;
  // The Vel export succeeds and the Lumo one fails. The .tmp file is removed after each run
  // because the export does not write over an existing file.
  for (Recording recording : {velEvent(), lumoDisplay()}) {
    const fs::path source = engine.folder() / ("run." + recording.extension);
    testsupport::writeImage(source, recording.bytes);
    fkt_convertMeridane(*engine, source.string(), target.string(), false);
    written.push_back(testing::fileText(fs::path(target).concat(".tmp")));
    fs::remove(fs::path(target).concat(".tmp"));
  }
  // The failed Lumo export prints nothing.
  ASSERT_NE("", written[0]);
  // Exactly one print is expected, of the finished Vel output, with orientation 2 because
  // printerorientationland is 1.
  EXPECT_EQ((std::vector<Printed>{{"1", target.string() + ".tmp", written[0], 2}}), printed);
}

TEST(CustomerExport, ALinkInThePlaceOfTheOutputIsNeverWrittenThrough) {
  testing::EngineTestContext engine;
  engine.program().options.channellist = {"ALL"};
  const Recording recording = qnFile();
  const fs::path source = engine.folder() / ("run." + recording.extension);
  testsupport::writeImage(source, recording.bytes);
  const fs::path target = engine.folder() / "run";
  const fs::path elsewhere = engine.folder() / "elsewhere.txt";
  std::ofstream(elsewhere, std::ios::binary) << "earlier";
  // A symbolic link stands at the name where the output would be created.
  fs::create_symlink(elsewhere, fs::path(target).concat(".tmp"));

  EXPECT_EQ(1, fkt_convertMeridane(*engine, source.string(), target.string(), false));
  // The link's target keeps its earlier text, and the log says the output cannot be created.
  EXPECT_EQ("earlier", testing::fileText(elsewhere));
  EXPECT_NE(std::string::npos, engine.errorLog().find("cannot be created"));
}

TEST(CustomerExport, ASampleReadThatFailsKeepsTheLinesBeforeIt) {
  // One channel, more scans than one block of the data read, the file cut
  // within the scans of the second block.
  constexpr std::uint32_t kScans = 5000;
  testsupport::QnFileDescription file;
  file.startEndTime = {kQnStart, 0, kQnStart + static_cast<std::int32_t>(kScans) - 1, 0};
  file.channels = {{.tag = "TEMP", .name = "Oven", .unit = "degC", .width = 2}};
  testsupport::QnFifoDescription fifo;
  fifo.samplingInterval = 1000;
  std::string complete;  // the lines of every scan
  for (std::uint32_t i = 0; i < kScans; ++i) {
    testsupport::QnScan scan;
    scan.seconds = kQnStart + static_cast<std::int32_t>(i);
    scan.slots = {{0, i % 1000}};
    fifo.scans.push_back(scan);
    // The second of the day of scan i is 47109 + i. For i = 4096 that is 51205, which is 14:13:25,
    // the first line of the second block.
    const std::uint32_t second = 13 * 3600 + 5 * 60 + 9 + i;
    char line[64];
    std::snprintf(line, sizeof line, "TEMP;24.05.24 %02u:%02u:%02u;%u\r\n", second / 3600, second / 60 % 60,
                  second % 60, i % 1000);
    complete += line;
  }
  file.units = {{.fifos = {fifo}}};
  const std::vector<std::uint8_t> whole = testsupport::buildQnFile(file).bytes;

  testing::EngineTestContext engine;
  engine.program().options.channellist = {"ALL"};
  const fs::path source = engine.folder() / "cut.qnd";
  // Cutting 100 bytes off the end damages only scans of the second block.
  testsupport::writeImage(source, testsupport::truncatedAt(whole, whole.size() - 100));
  const fs::path target = engine.folder() / "cut";

  EXPECT_EQ(1, fkt_convertMeridane(*engine, source.string(), target.string(), false));
  const std::string text = testing::fileText(fs::path(target).concat(".tmp"));
  // Every line before scan 4096 must come through unchanged.
  const std::string firstBlock = complete.substr(0, complete.find("TEMP;24.05.24 14:13:25;"));  // scan 4096
  EXPECT_LT(text.size(), complete.size());
  EXPECT_EQ(firstBlock, text.substr(0, firstBlock.size()));
  // The output must be a prefix of the complete text, so no line of it may differ from the
  // undamaged file.
  EXPECT_EQ(complete.substr(0, text.size()), text) << "whole lines of the scans before the damage";
  // The failed read is reported exactly once.
  EXPECT_EQ(1u, reportsIn(engine.errorLog())) << engine.errorLog();
}

}  // namespace
}  // namespace qm::engine
