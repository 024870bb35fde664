// Outputs that cannot be written whole: a full file system under a CSV, a
// worksheet asked for more rows than it holds. Each fails the conversion
// with one error report, and a failed output is never printed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/engine/convert_main.h"
#include "app/engine/outputs/cell_writer.h"
#include "app/engine/qn/qn_converter.h"
#include "app/engine/tests/engine_test_context.h"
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
    engine->printing.PrintFile = [this](const std::string& path, std::int32_t) {
      printed.push_back(path);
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
  std::vector<std::string> printed;
};

TEST_F(OutputFaults, FullFileSystemUnderACsvFailsWithOneReport) {
  const struct {
    const char* name;
    std::uint32_t scans;
    const char* failure;
  } cases[] = {
      {"closing", 40, "cannot be closed"},      // beyond the limit, but all of it waits in the stream buffer
      {"writing", 20000, "cannot be written"},  // far beyond the buffer: a line fails
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string logBefore = engine.errorLog();
    record(c.name, c.scans);
    ConvertOutcome outcome;
    {
      const testsupport::FileSizeLimit limit(kFileSizeLimit);
      outcome = convert(kOutputCsv);
    }
    EXPECT_EQ(ConvertOutcome::Failed, outcome);
    EXPECT_TRUE(fs::exists(out / (std::string(c.name) + ".csv.Error.csv")));
    EXPECT_FALSE(fs::exists(out / (std::string(c.name) + ".csv")));
    EXPECT_TRUE(printed.empty()) << printed.front();

    const auto reported = lines(engine.errorLog().substr(logBefore.size()));
    ASSERT_EQ(1u, reported.size()) << engine.errorLog();
    EXPECT_NE(std::string::npos, reported[0].find(" fkt_QNconvertCSVXLS(" + source.string())) << reported[0];
    EXPECT_NE(std::string::npos, reported[0].find("; Errorsource: Quillmark; Errornumber:  61 ;")) << reported[0];
    EXPECT_NE(std::string::npos, reported[0].find(c.failure)) << reported[0];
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

}  // namespace
}  // namespace qm::engine
