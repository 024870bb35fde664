// Converting Teal event recordings (.vbe: one value per channel) of growing
// length to CSV through the whole converter (Teal and Sorrel libraries,
// binding, frame, cell writer); reports values per second, whose cost should
// not grow with the file, and the same CSV rows written by a bare loop over
// the libraries as the limit.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/engine/teal/teal_converter.h"
#include "app/services/program/tests/test_context.h"
#include "bench/bare_csv_rows.h"
#include "bench/conversion_bench_setup.h"
#include "bench/linked_libraries.h"
#include "bench/teal_recording.h"

namespace {

constexpr std::size_t kChannels = 8;

using qm::bench::benchFolder;

// The event recording of `records` records, written once per size.
const std::string& recording(std::int32_t records) {
  static std::map<std::int32_t, std::string> paths;
  auto& path = paths[records];
  if (!path.empty()) return path;
  path = (benchFolder().path() / ("records" + std::to_string(records) + ".vbe")).string();
  qm::testsupport::writeTealContainer(path, qm::bench::tealEventRecording(records, kChannels));
  return path;
}

void BM_TealToCsv(benchmark::State& state) {
  const auto records = static_cast<std::int32_t>(state.range(0));
  const std::string& source = recording(records);
  qm::services::TestContext program;
  qm::bench::setConversionOptions(program->options, 0);
  program->options.measurementsinclusive = true;
  qm::engine::EngineContext engine(*program, {}, {}, {}, qm::bench::linkedSorrelFunctions(), {},
                                   qm::bench::linkedTealFunctions());
  const std::string target = (benchFolder().path() / "out").string();
  for (auto _ : state) {
    if (qm::engine::fkt_TealconvertCSVXLS(engine, source, target, false) != 0) {
      state.SkipWithError("conversion failed");
    }
  }
  state.counters["values_per_second"] =
      benchmark::Counter(double(records) * kChannels * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The limit: the same rows written by a bare loop over the libraries (values
// and times a block at a time, the calendar split of the Sorrel library).
void BM_TealBareLoopToCsv(benchmark::State& state) {
  constexpr std::int32_t kBlock = 4096;
  const auto records = static_cast<std::int32_t>(state.range(0));
  const std::string& source = recording(records);
  const std::string target = (benchFolder().path() / "bare.csv").string();
  std::vector<std::vector<std::int32_t>> values(kChannels, std::vector<std::int32_t>(kBlock));
  std::vector<std::uint32_t> seconds(kBlock);
  std::vector<std::int32_t> eighths(kBlock);
  for (auto _ : state) {
    std::int32_t mask = 0;
    std::uint32_t handle = 0;
    if (DllTealopenReadFile(source.c_str(), &mask, &handle) != TEAL_STATUS_OK) state.SkipWithError("open failed");
    qm::bench::BareCsvRows rows(target);
    for (std::int32_t start = 0; start < records; start += kBlock) {
      const std::int32_t n = std::min(kBlock, records - start);
      std::uint32_t time = 0;
      std::int32_t part = 0, written = 0;
      DllTealgetTimes(handle, start, n, seconds.data(), eighths.data(), &written);
      for (std::size_t column = 0; column < kChannels; ++column) {
        DllTealgetMeasData(handle, static_cast<std::int32_t>(column), start, n, &time, &part, values[column].data(),
                           &written);
      }
      for (std::int32_t k = 0; k < n; ++k) {
        const auto r = static_cast<std::size_t>(k);
        std::int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
        DllSorreltoDateTime(static_cast<std::int32_t>(seconds[r]), &year, &month, &day, &hour, &minute, &second);
        rows.startRow(year, month, day, hour, minute, second);
        // Entries are 16 bits wide in a 4-byte slot.
        for (std::size_t c = 0; c < kChannels; ++c) rows.value(static_cast<std::int16_t>(values[c][r] & 0xFFFF) / 10.0);
        rows.endRow();
      }
    }
    DllTealcloseReadFile(handle);
  }
  state.counters["values_per_second"] =
      benchmark::Counter(double(records) * kChannels * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_TealToCsv)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TealBareLoopToCsv)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
