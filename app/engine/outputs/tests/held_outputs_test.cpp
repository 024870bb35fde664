// The writers of a conversion write into the files the conversion entry
// claimed for them: another user who renames a written name away and puts a
// file there before the writer opens it (in a target folder that others may
// write) gets nothing written into that file, and it gets no final name.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/engine/convert_main.h"
#include "app/engine/names/output_names.h"
#include "app/engine/outputs/cell_writer.h"
#include "app/engine/tests/engine_test_context.h"
#include "testsupport/damage.h"
#include "testsupport/qn_file_builder.h"

namespace qm::engine {
namespace {

namespace fs = std::filesystem;
using testing::EngineTestContext;
using testing::fileText;

constexpr std::int32_t kStartSeconds = 1716555909;  // 2024-05-24 13:05:09 UTC

testsupport::Image recording() {
  testsupport::QnFileDescription file;
  file.startEndTime = {kStartSeconds, 0, kStartSeconds + 2, 0};
  file.channels = {{.tag = "TEMP", .name = "Temperature", .unit = "degC", .width = 2}};
  testsupport::QnFifoDescription fifo;
  fifo.samplingInterval = 1000;
  for (std::int32_t i = 0; i < 3; ++i) {
    testsupport::QnScan scan;
    scan.seconds = kStartSeconds + i;
    scan.slots = {{0, 200}};
    fifo.scans.push_back(scan);
  }
  file.units = {{.fifos = {fifo}}};
  return testsupport::buildQnFile(file).bytes;
}

TEST(HeldOutputs, WritersWriteIntoTheClaimedFileNotIntoOneSwappedInAtItsName) {
  const struct {
    double kind;
    const char* finalName;
  } kinds[] = {{kOutputCsv, "run.csv"}, {kOutputWorksheet, "run.xls"}, {kKindCustomerText, "run.txt"}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE("targetformat " + std::to_string(int(kind.kind)));
    EngineTestContext engine;
    const fs::path out = engine.folder() / "out";
    const fs::path source = engine.folder() / "run.qnd";
    fs::create_directories(out);
    testsupport::writeImage(source, recording());
    auto& o = engine.program().options;
    o.targetpath = o.targetpathtemplate = out.string();
    o.targetnameformat = "$O";
    o.fileextension = "csv";
    o.binfilemodus = 1;
    o.channellist = {"ALL"};
    o.targetformat = kind.kind;

    // The user's earlier output, put at the written name just before the writer opens it.
    std::ofstream(out / "earlier.csv") << "an earlier output";
    ConverterTable converters = standardConverterTable();
    ConverterFunction& converter =
        kind.kind == kKindCustomerText ? converters.customerExport : converters.of(RecorderFamily::QN).direct;
    converter = [&, real = converter](EngineContext& e, const std::string& from, const std::string& base, bool force) {
      fs::rename(out / "run.tmp", out / "stolen.tmp");
      fs::rename(out / "earlier.csv", out / "run.tmp");
      return real(e, from, base, force);
    };

    EXPECT_EQ(ConvertOutcome::Converted, fkt_convertmain(*engine, converters, source.string(), "", "", false));
    EXPECT_EQ("an earlier output", fileText(out / "run.tmp")) << "never opened, emptied or written";
    EXPECT_NE(std::string::npos, fileText(out / kind.finalName).find("TEMP")) << "the run's own output";
    EXPECT_FALSE(fs::exists(source));
  }
}

}  // namespace
}  // namespace qm::engine
