// Filling a template from Vel event recordings through the whole template
// filler (front library, binding, filling sequence, named cells, spreadsheet
// session) into a real office. Each fill starts its own office, fills the
// workbook, saves it and ends the office, as a conversion does.
//
// BM_VelTemplateFill: recordings of growing length; the run of 10 samples
// shows the fixed cost, and the time per sample above it should not grow
// with the file.
// BM_VelTemplateFillLists: one recording with alarms and messages, filled
// into a main workbook without and then with its lists in every iteration;
// the lists' cells per second come from the difference, beside the
// measurement values per second of the fill without them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/engine/names/output_names.h"
#include "app/services/program/tests/test_context.h"
#include "app/template/excel_session.h"
#include "app/template/vel/vel_template.h"
#include "bench/conversion_bench_setup.h"
#include "bench/linked_libraries.h"
#include "bench/vel_recording.h"
#include "platform/spreadsheet/libreoffice/libreoffice_office.h"
#include "testsupport/uno_template_builder.h"

namespace {

namespace fs = std::filesystem;
using qm::bench::benchFolder;
using qm::bench::kVelBenchChannels;
using qm::bench::velEventRecording;
using qm::platform::CellRange;
using qm::platform::DefinedName;

constexpr std::uint32_t kListRecords = 20'000;
constexpr std::uint16_t kAlarms = 5'000;
constexpr std::uint16_t kMessages = 1'000;

// The alarm columns of the list template beside the samples; "alstartno"
// also on sheet 2.
const std::vector<std::string> kAlarmKeys{"alchannelno", "allevel",  "altype",    "alstartdate", "alstarttime",
                                          "qmk1alstartno", "alenddate", "alendtime", "alendno"};
const std::vector<std::string> kMessageKeys{"evscanno", "evdate", "evtime", "evmessageno",
                                            "evmessage", "evuser", "evtype"};

DefinedName at(const std::string& name, int sheet, int row, int column) {
  return {name, 0, CellRange{sheet, row, column, row, column}};
}

// Header names and the date, time and channel anchors in row 5; with
// `lists` the alarm and message anchors right of them, the start numbers
// once more on sheet 2, and the authoring comments on both of their anchors.
qm::testsupport::TemplateSpec templateSpec(bool lists) {
  qm::testsupport::TemplateSpec spec;
  spec.names = {at("serialno", 1, 1, 2), at("validdatacount", 1, 2, 2), at("measdate", 1, 5, 1),
                at("meastime", 1, 5, 2)};
  for (std::size_t c = 1; c <= kVelBenchChannels; ++c) {
    spec.names.push_back(at("ch" + std::to_string(c) + "data", 1, 5, int(c) + 2));
  }
  if (!lists) return spec;
  spec.sheets = {{"Data"}, {"Start numbers"}};
  spec.names.push_back(at("eventcount", 1, 3, 2));
  int column = int(kVelBenchChannels) + 4;
  for (const auto& key : kAlarmKeys) {
    if (key == "qmk1alstartno") spec.comments.push_back({{1, 5, column}, "start numbers"});
    spec.names.push_back(at(key, 1, 5, column++));
  }
  ++column;
  for (const auto& key : kMessageKeys) spec.names.push_back(at(key, 1, 5, column++));
  spec.names.push_back(at("qmk2alstartno", 2, 5, 1));
  spec.comments.push_back({{2, 5, 1}, "start numbers"});
  return spec;
}

// The template of each kind, built once.
const std::string& templatePath(bool lists) {
  static const std::string plain = [] {
    const std::string path = (benchFolder().path() / "template.xlsx").string();
    qm::testsupport::UnoTemplateBuilder().build(templateSpec(false), path);
    return path;
  }();
  static const std::string withLists = [] {
    const std::string path = (benchFolder().path() / "lists.xlsx").string();
    qm::testsupport::UnoTemplateBuilder().build(templateSpec(true), path);
    return path;
  }();
  return lists ? withLists : plain;
}

// A fresh workbook made from the template, where the template step leaves it;
// its name without the extension.
std::string freshWorkbook(const std::string& workbookTemplate) {
  const std::string target = (benchFolder().path() / "filled").string();
  const fs::path workbook = qm::engine::writtenWorkbook(target + ".xlsx");
  fs::create_directories(workbook.parent_path());
  fs::copy_file(workbookTemplate, workbook, fs::copy_options::overwrite_existing);
  return target;
}

// Fills the main workbook; false when the fill failed.
bool fill(qm::engine::EngineContext& engine, qm::platform::SpreadsheetOffice& office, const std::string& source,
          const std::string& target) {
  qm::templates::ExcelSession excel(engine.program);
  excel.targetextension = ".xlsx";
  return qm::templates::fkt_VelconvertXLSTPL(engine, office, excel, source, target, false) == 0;
}

void BM_VelTemplateFill(benchmark::State& state) {
  const auto records = static_cast<std::uint32_t>(state.range(0));
  const std::string& source = velEventRecording(records);
  const std::string& workbookTemplate = templatePath(false);
  qm::platform::libreoffice::LibreOfficeOffice office;
  qm::services::TestContext program;
  qm::bench::setConversionOptions(program->options, 2);
  program->options.measurementsinclusive = true;
  program->options.excelsourcefilealarmseparate = "1";
  qm::engine::EngineContext engine(*program, {}, {}, qm::bench::linkedVelFunctions());
  for (auto _ : state) {
    state.PauseTiming();
    const std::string target = freshWorkbook(workbookTemplate);
    state.ResumeTiming();
    if (!fill(engine, office, source, target)) state.SkipWithError("the fill failed");
  }
  const double samples = double(records) * double(state.iterations());
  state.counters["samples_per_second"] = benchmark::Counter(samples, benchmark::Counter::kIsRate);
  // Seconds per million samples: microseconds per sample.
  state.counters["us_per_sample"] =
      benchmark::Counter(samples / 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_VelTemplateFill)->Arg(10)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VelTemplateFillLists(benchmark::State& state) {
  const std::string& source = velEventRecording(kListRecords, kAlarms, kMessages);
  const std::string& workbookTemplate = templatePath(true);
  qm::platform::libreoffice::LibreOfficeOffice office;
  qm::services::TestContext program;
  auto& options = program->options;
  qm::bench::setConversionOptions(options, 2);
  options.measurementsinclusive = true;
  options.excelsourcefilealarmseparate = "0";
  qm::engine::EngineContext engine(*program, {}, {}, qm::bench::linkedVelFunctions());
  using Clock = std::chrono::steady_clock;
  // The seconds of one fill, with or without the lists.
  const auto timed = [&](bool lists) {
    options.alarminclusive = lists;
    options.messageinclusive = lists;
    const std::string target = freshWorkbook(workbookTemplate);
    const auto start = Clock::now();
    const bool filled = fill(engine, office, source, target);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!filled) state.SkipWithError("the fill failed");
    return seconds;
  };
  double without = 0;
  double with = 0;
  bool listsFirst = false;  // turn by turn, so that a change of the machine's load weighs on both alike
  for (auto _ : state) {
    const double first = timed(listsFirst);
    const double second = timed(!listsFirst);
    const double listed = listsFirst ? first : second;
    without += listsFirst ? second : first;
    with += listed;
    listsFirst = !listsFirst;
    state.SetIterationTime(listed);
  }
  const double n = double(state.iterations());
  const double values = double(kListRecords) * double(kVelBenchChannels);
  // "alstartno" takes two cells a row.
  const double listCells =
      double(kAlarms) * double(kAlarmKeys.size() + 1) + double(kMessages) * double(kMessageKeys.size());
  state.counters["s_without_lists"] = without / n;
  state.counters["s_with_lists"] = with / n;
  state.counters["with_per_without"] = with / without;
  state.counters["values_per_s"] = values * n / without;
  state.counters["list_cells_per_s"] = listCells * n / (with - without);
}

BENCHMARK(BM_VelTemplateFillLists)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(4);

}  // namespace
