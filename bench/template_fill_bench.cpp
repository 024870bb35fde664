// Filling a template from Vel event recordings of growing length through the
// whole template filler (front library, binding, filling sequence, named
// cells, spreadsheet session) into a real office. Each run starts its own
// office, fills the workbook, saves it and ends the office, as a conversion
// does: the run of 10 samples shows that fixed cost, and the time per sample
// above it should not grow with the file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/services/program/tests/test_context.h"
#include "app/template/excel_session.h"
#include "app/template/vel/vel_template.h"
#include "bench/conversion_bench_setup.h"
#include "bench/linked_libraries.h"
#include "bench/vel_recording.h"
#include "platform/spreadsheet/libreoffice/libreoffice_office.h"

namespace {

namespace fs = std::filesystem;
using qm::bench::benchFolder;
using qm::bench::kVelBenchChannels;
using qm::bench::velEventRecording;
using qm::platform::CellRange;


// The template: header names and the date, time and channel anchors in row 5.
const std::string& templatePath(qm::platform::SpreadsheetOffice& office) {
  static const std::string path = [&] {
    const std::string made = (benchFolder().path() / "template.xlsx").string();
    auto started = office.start();
    if (!started.session) {
      std::fprintf(stderr, "no office: %s\n", started.error.c_str());
      std::exit(1);
    }
    auto& session = *started.session;
    bool ok = session.openNew().ok();
    const auto name = [&](const std::string& key, int row, int column) {
      ok = ok && session.addName(key, CellRange{1, row, column, row, column}).ok();
    };
    name("serialno", 1, 2);
    name("validdatacount", 2, 2);
    name("measdate", 5, 1);
    name("meastime", 5, 2);
    for (std::size_t c = 1; c <= kVelBenchChannels; ++c) name("ch" + std::to_string(c) + "data", 5, int(c) + 2);
    ok = ok && session.storeAs(made).ok() && session.quit().ok();
    if (!ok) {
      std::fprintf(stderr, "the template cannot be made\n");
      std::exit(1);
    }
    return made;
  }();
  return path;
}

void BM_VelTemplateFill(benchmark::State& state) {
  const auto records = static_cast<std::uint32_t>(state.range(0));
  const std::string& source = velEventRecording(records);
  qm::platform::libreoffice::LibreOfficeOffice office;
  const std::string& workbookTemplate = templatePath(office);
  qm::services::TestContext program;
  qm::bench::setConversionOptions(program->options, 2);
  program->options.measurementsinclusive = true;
  program->options.excelsourcefilealarmseparate = "1";
  qm::engine::EngineContext engine(*program, {}, {}, qm::bench::linkedVelFunctions());
  const std::string target = (benchFolder().path() / "filled").string();
  for (auto _ : state) {
    state.PauseTiming();
    fs::copy_file(workbookTemplate, target + ".xlsx", fs::copy_options::overwrite_existing);
    state.ResumeTiming();
    qm::templates::ExcelSession excel(*program);
    excel.targetextension = ".xlsx";
    if (qm::templates::fkt_VelconvertXLSTPL(engine, office, excel, source, target, false) != 0) {
      state.SkipWithError("the fill failed");
    }
  }
  const double samples = double(records) * double(state.iterations());
  state.counters["samples_per_second"] = benchmark::Counter(samples, benchmark::Counter::kIsRate);
  // Seconds per million samples: microseconds per sample.
  state.counters["us_per_sample"] =
      benchmark::Counter(samples / 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_VelTemplateFill)->Arg(10)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
