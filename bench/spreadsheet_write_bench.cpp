// Cells per second written into a real office through the spreadsheet
// session: sample rows of a time text and three numbers, sent when the next
// call needs them.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/spreadsheet/libreoffice/libreoffice_office.h"

namespace {

using namespace qm::platform;

constexpr int kColumns = 4;

// One office for every run; a new workbook per iteration.
SpreadsheetSession& session() {
  static libreoffice::LibreOfficeOffice office;
  static std::unique_ptr<SpreadsheetSession> running = [] {
    auto started = office.start();
    if (!started.session) {
      std::fprintf(stderr, "no office: %s\n", started.error.c_str());
      std::exit(1);
    }
    return std::move(started.session);
  }();
  return *running;
}

void BM_WriteCells(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0)) / kColumns;
  for (auto _ : state) {
    state.PauseTiming();
    if (!session().openNew().ok()) state.SkipWithError("no new workbook");
    state.ResumeTiming();
    for (int row = 1; row <= rows; ++row) {
      session().write({1, row, 1}, "08:00:" + std::to_string(row % 60));
      for (int column = 2; column <= kColumns; ++column) session().write({1, row, column}, row * 0.5 + column);
    }
    // The next call sends what was written.
    if (!session().read({1, rows, kColumns}).ok()) state.SkipWithError("the office refused the cells");
  }
  state.SetItemsProcessed(state.iterations() * rows * kColumns);
}
BENCHMARK(BM_WriteCells)->RangeMultiplier(10)->Range(10'000, 1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
