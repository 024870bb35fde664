// Outputs that cannot be written whole: a full file system under a CSV, a
// worksheet or a customer text, a worksheet asked for more rows than it
// holds. Each fails the conversion with one error report, and a failed output
// is never printed. And outputs whose written name another user takes: the
// writers write into the file claimed for them all the same, and the printing
// prints that file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/engine/convert_main.h"
#include "app/engine/names/output_names.h"
#include "app/engine/outputs/cell_writer.h"
#include "app/engine/qn/qn_converter.h"
#include "app/engine/tests/engine_test_context.h"
#include "app/engine/tests/recording_run_page.h"
#include "platform/files/file_replace.h"
#include "testsupport/damage.h"
#include "testsupport/file_size_limit.h"
#include "testsupport/qn_file_builder.h"

namespace qm::engine {
namespace {

namespace fs = std::filesystem;
using testing::EngineTestContext;

constexpr std::int32_t kStartSeconds = 1716555909;  // 2024-05-24 13:05:09 UTC
constexpr rlim_t kFileSizeLimit = 1024;  // room for the error.log line

// One channel sampled once a second.
testsupport::Image recording(std::uint32_t scans) {
  testsupport::QnFileDescription file;
  file.startEndTime = {kStartSeconds, 0, kStartSeconds + static_cast<std::int32_t>(scans) - 1, 0};
  file.channels = {{.tag = "TEMP", .name = "Temperature", .unit = "degC", .width = 2}};
  testsupport::QnFifoDescription fifo;
  fifo.samplingInterval = 1000;
  for (std::uint32_t i = 0; i < scans; ++i) {
    testsupport::QnScan scan;
    scan.seconds = kStartSeconds + static_cast<std::int32_t>(i);
    scan.slots = {{0, 200 + i % 100}};
    fifo.scans.push_back(scan);
  }
  file.units = {{.fifos = {fifo}}};
  return testsupport::buildQnFile(file).bytes;
}

std::vector<std::string> filesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    result.push_back(text.substr(start, end - start));
  }
  return result;
}

class OutputFaults : public ::testing::Test {
 protected:
  OutputFaults() {
    fs::create_directories(out);
    auto& o = engine.program().options;
    o.targetpath = o.targetpathtemplate = out.string();
    o.targetnameformat = "$O";
    o.fileextension = "csv";
    o.binfilemodus = 2;
    o.sourcenamesametarget = "0";
    o.excelsourcefilealarmseparate = "0";
    o.channellist = {"ALL"};
    o.printfile = true;
    engine->printing.PrintFile = [this](const std::string& name, int fd, std::int32_t) {
      printed.push_back({name, platform::readWholeFile(fd).value_or("<unreadable>")});
      return true;
    };
  }

  // The recording to convert next.
  void record(const std::string& name, std::uint32_t scans) {
    source = engine.folder() / "in" / (name + ".qnd");
    fs::create_directories(source.parent_path());
    testsupport::writeImage(source, recording(scans));
  }
  ConvertOutcome convert(double targetformat) {
    engine.program().options.targetformat = targetformat;
    return fkt_convertmain(*engine, converters, source.string(), "", "", false);
  }

  EngineTestContext engine;
  ConverterTable converters = standardConverterTable();
  fs::path out = engine.folder() / "out";
  fs::path source;
  struct Printed {
    std::string name;
    std::string text;
  };
  std::vector<Printed> printed;
};

// A full disk is the target's fault, not the recording's: the output goes,
// the source stays as it was and unlisted, to be converted again later.
TEST_F(OutputFaults, FullFileSystemUnderAnOutputLeavesTheSourceAsItWas) {
  const struct {
    const char* name;
    std::int16_t targetformat;
    std::uint32_t scans;
    const char* failure;
  } cases[] = {
      // Beyond the limit, but all of it waits in the stream buffer.
      {"csv-closing", kOutputCsv, 40, "cannot be closed: File too large"},
      // Far beyond the buffer: a line fails.
      {"csv-writing", kOutputCsv, 20000, "cannot be written: File too large"},
      {"xls-closing", kOutputWorksheet, 40, ".tmp cannot be closed: no room left on the disk"},
      {"xls-writing", kOutputWorksheet, 20000, ".tmp cannot be written at row "},
      {"text-closing", kKindCustomerText, 40, "cannot be written: File too large"},
      {"text-writing", kKindCustomerText, 20000, "cannot be written: File too large"},
  };
  for (const double mode : {0.0, 1.0, 2.0}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", binfilemodus " + std::to_string(int(mode)));
      fs::remove(engine.folder() / "error.log");
      engine.program().options.binfilemodus = mode;
      record(c.name, c.scans);
      const std::string before = testing::fileText(source);
      ConvertOutcome outcome;
      {
        const testsupport::FileSizeLimit limit(kFileSizeLimit);
        outcome = convert(c.targetformat);
      }
      EXPECT_EQ(ConvertOutcome::Failed, outcome);
      EXPECT_TRUE(fs::is_empty(out)) << "no output left";
      EXPECT_EQ(before, testing::fileText(source));
      EXPECT_EQ((std::vector<std::string>{source.filename().string()}), filesIn(source.parent_path()));
      EXPECT_EQ("", testing::fileText(engine.folder() / "sourcefiledb.dat"));
      EXPECT_TRUE(printed.empty()) << printed.front().name;

      auto reported = lines(engine.errorLog());
      // The limit holds for the run's record too: that the run then goes
      // unrecorded is a line of its own.
      std::erase_if(reported, [](const std::string& line) { return line.find("runs go unrecorded") != line.npos; });
      ASSERT_EQ(1u, reported.size()) << engine.errorLog();
      EXPECT_NE(std::string::npos, reported[0].find(c.targetformat == kKindCustomerText
                                                        ? " fkt_convertMeridane of Modul mod_convertcustomer "
                                                        : " fkt_QNconvertCSVXLS(" + source.string()))
          << reported[0];
      EXPECT_NE(std::string::npos, reported[0].find((out / c.name).string())) << "names the output: " << reported[0];
      EXPECT_NE(std::string::npos, reported[0].find(c.targetformat == kKindCustomerText ? "; Errornumber:  27 ;"
                                                                                        : "; Errornumber:  61 ;"))
          << reported[0];
      EXPECT_NE(std::string::npos, reported[0].find(c.failure)) << reported[0];
      fs::remove(source);
    }
  }

  // With room again the same conversion succeeds and is printed.
  record("room", 300);
  EXPECT_EQ(ConvertOutcome::Converted, convert(kOutputCsv));
  EXPECT_EQ(1u, printed.size());
}

TEST_F(OutputFaults, RowsBeyondTheSheetFailWithOneReportNamingTheFirst) {
  const std::int32_t firstRow = 65530;
  engine.program().options.row = std::to_string(firstRow);

  record("long", 50);
  EXPECT_EQ(ConvertOutcome::Failed, convert(kOutputWorksheet));

  const auto reported = lines(engine.errorLog());
  ASSERT_EQ(1u, reported.size()) << engine.errorLog();
  EXPECT_NE(std::string::npos, reported[0].find("; Errornumber:  6 ;")) << reported[0];
  EXPECT_NE(std::string::npos, reported[0].find("row 65537 lies beyond the sheet (rows 1 to 65536)"))
      << reported[0];
  // The sheet keeps what fits and is closed with its end record.
  EXPECT_TRUE(testing::fileText(out / "long.Error.xls").ends_with(std::string("\x0A\x00\x00\x00", 4)));
}

TEST_F(OutputFaults, ColumnBeyondTheSheetFailsWithOneReport) {
  engine.program().options.col = "256";  // the value beside each label lies in column 257
  engine.program().options.targetformat = kOutputWorksheet;
  record("wide", 3);

  EXPECT_EQ(1, fkt_QNconvertCSVXLS(*engine, source.string(), (out / "wide").string(), false));

  const auto reported = lines(engine.errorLog());
  ASSERT_EQ(1u, reported.size()) << engine.errorLog();
  EXPECT_NE(std::string::npos,
            reported[0].find("column 257 lies beyond the sheet (columns 1 to 256): the cell in row 1 is not written"))
      << reported[0];
}

// Another user renames the written name away and puts the converting user's
// earlier output there (the target folder is writable by others) just
// before the writer opens it: that file is never opened, emptied or written,
// and the final name goes to the run's own output.
TEST_F(OutputFaults, WritersWriteIntoTheClaimedFileNotIntoOneSwappedInAtItsName) {
  const struct {
    std::int16_t targetformat;
    const char* finalName;
  } kinds[] = {{kOutputCsv, "swap.csv"}, {kOutputWorksheet, "swap.xls"}, {kKindCustomerText, "swap.txt"}};
  engine.program().options.binfilemodus = 1;
  for (const auto& kind : kinds) {
    SCOPED_TRACE("targetformat " + std::to_string(kind.targetformat));
    for (const auto& entry : fs::directory_iterator(out)) fs::remove(entry.path());
    std::ofstream(out / "earlier.csv") << "an earlier output";
    record("swap", 3);
    ConverterTable swapping = converters;
    ConverterFunction& converter = kind.targetformat == kKindCustomerText ? swapping.customerExport
                                                                          : swapping.of(RecorderFamily::QN).direct;
    converter = [&, real = converter](EngineContext& e, const std::string& from, const std::string& base, bool force) {
      fs::rename(out / "swap.tmp", out / "stolen.tmp");
      fs::rename(out / "earlier.csv", out / "swap.tmp");
      return real(e, from, base, force);
    };
    engine.program().options.targetformat = kind.targetformat;

    EXPECT_EQ(ConvertOutcome::Converted, fkt_convertmain(*engine, swapping, source.string(), "", "", false));
    EXPECT_EQ("an earlier output", testing::fileText(out / "swap.tmp"));
    EXPECT_NE(std::string::npos, testing::fileText(out / kind.finalName).find("TEMP")) << "the run's own output";
    EXPECT_FALSE(fs::exists(source));
  }
}

// A run page that lets another user act when a status line ends with `cue`.
class CuedRunPage : public testing::RecordingRunPage {
 public:
  void appendLine(const std::string& line) override {
    RecordingRunPage::appendLine(line);
    if (line.ends_with(cue) && act) std::exchange(act, nullptr)();
  }
  std::string cue;
  std::function<void()> act;
};

// Once the output is written, just before it is printed, another user
// renames the written name away and puts there a link to a file only the
// converting user may read, a FIFO, or a file of its own: the run prints its
// own output all the same, nothing waits on the FIFO, and delreportfile
// removes only the printed report, leaving what stands at the written name.
TEST_F(OutputFaults, PrintingPrintsTheRunsOwnOutputNotWhatStandsAtItsName) {
  const fs::path secret = engine.folder() / "secret";
  std::ofstream(secret) << "only for the converting user";
  fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
  const struct {
    const char* label;
    std::function<void(const fs::path&)> putAt;
    std::optional<std::string> textAtName;  // nothing for the FIFO, which is not read
  } swaps[] = {
      {"symbolic link", [&](const fs::path& at) { fs::create_symlink(secret, at); }, "only for the converting user"},
      {"hard link", [&](const fs::path& at) { fs::create_hard_link(secret, at); }, "only for the converting user"},
      {"fifo", [](const fs::path& at) { ASSERT_EQ(0, ::mkfifo(at.c_str(), 0666)); }, std::nullopt},
      {"another file", [](const fs::path& at) { std::ofstream(at) << "another file"; }, "another file"},
  };
  const struct {
    std::int16_t targetformat;
    std::vector<std::string> left;  // a customer text is never deleted
  } kinds[] = {{kOutputCsv, {"stolen.tmp", "swap.tmp"}},
               {kKindCustomerText, {"stolen.tmp", "swap.tmp", "swap.txt"}}};
  auto& options = engine.program().options;
  options.binfilemodus = 1;
  options.delreportfile = true;
  CuedRunPage page;
  page.cue = (out / "swap").string() + "...";
  engine.program().runtime.runpageactive = true;
  engine.program().runtime.runform = &page;

  for (const auto& kind : kinds) {
    for (const auto& swap : swaps) {
      SCOPED_TRACE(std::string(swap.label) + ", targetformat " + std::to_string(kind.targetformat));
      for (const auto& entry : fs::directory_iterator(out)) fs::remove(entry.path());
      printed.clear();
      record("swap", 3);
      std::string written;
      page.act = [&] {
        written = testing::fileText(out / "swap.tmp");
        fs::rename(out / "swap.tmp", out / "stolen.tmp");
        swap.putAt(out / "swap.tmp");
      };

      EXPECT_EQ(ConvertOutcome::Converted, convert(kind.targetformat));
      EXPECT_NE(std::string::npos, written.find("TEMP")) << "the output was whole before the swap: " << written;
      ASSERT_EQ(1u, printed.size());
      EXPECT_EQ((out / "swap.tmp").string(), printed[0].name);
      EXPECT_EQ(written, printed[0].text);

      std::vector<std::string> left = filesIn(out);
      std::sort(left.begin(), left.end());
      EXPECT_EQ(kind.left, left);
      EXPECT_EQ(written, testing::fileText(out / "stolen.tmp"));
      if (swap.textAtName) {
        EXPECT_EQ(*swap.textAtName, testing::fileText(out / "swap.tmp"));
      }
      EXPECT_EQ("only for the converting user", testing::fileText(secret));
      if (kind.targetformat == kKindCustomerText) {
        EXPECT_EQ(written, testing::fileText(out / "swap.txt"));
      }
      EXPECT_EQ("", engine.errorLog());
    }
  }
}

}  // namespace
}  // namespace qm::engine
