// Converting Vel event recordings of growing length to CSV through the whole
// converter (front library, binding, frame, cell writer); reports values per
// second, whose cost should not grow with the file, and the same CSV rows
// written by a bare loop over the library as the limit.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/engine/vel/vel_converter.h"
#include "app/services/program/tests/test_context.h"
#include "bench/bare_csv_rows.h"
#include "bench/conversion_bench_setup.h"
#include "bench/linked_libraries.h"
#include "bench/vel_recording.h"
#include "readers/vel/front/include/DllVelFileAccess32.h"

namespace {

using qm::bench::benchFolder;
using qm::bench::kVelBenchChannels;
using qm::bench::velEventRecording;

// The recording for each size is built once by velEventRecording, outside the loop, so only the
// conversion itself is timed.
void BM_VelToCsv(benchmark::State& state) {
  const auto records = static_cast<std::uint32_t>(state.range(0));
  const std::string& source = velEventRecording(records);
  qm::services::TestContext program;
  qm::bench::setConversionOptions(program->options, 0);
  program->options.measurementsinclusive = true;
  qm::engine::EngineContext engine(*program, {}, {}, qm::bench::linkedVelFunctions());
  // Every iteration writes to the same target in the shared bench folder.
  const std::string target = (benchFolder().path() / "out").string();
  for (auto _ : state) {
    // A nonzero result from the converter marks the run as an error instead of reporting the time
    // of a failed conversion.
    if (qm::engine::fkt_VelconvertCSVXLS(engine, source, target, false) != 0) state.SkipWithError("conversion failed");
  }
  // The counter is records times 8 channels times iterations, as a rate over elapsed time. For
  // example, 100,000 records over 10 iterations in 2 s gives 4,000,000 values per second.
  state.counters["values_per_second"] =
      benchmark::Counter(double(records) * kVelBenchChannels * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The limit: the same rows written by a bare loop over the library.
void BM_VelBareLoopToCsv(benchmark::State& state) {
  // Reading in blocks of 4096 records keeps the buffers a fixed size whatever the recording's
  // length.
  constexpr std::int32_t kBlock = 4096;
  const auto records = static_cast<std::int32_t>(state.range(0));
  const std::string& source = velEventRecording(static_cast<std::uint32_t>(records));
  const std::string target = (benchFolder().path() / "bare.csv").string();
  // The buffers are allocated once, outside the timed loop, with one value vector per channel.
  std::vector<std::int32_t> seconds(kBlock), eighths(kBlock);
  std::vector<std::vector<std::int16_t>> values(kVelBenchChannels, std::vector<std::int16_t>(kBlock));
  for (auto _ : state) {
    std::uint32_t handle = 0;
    if (DllVelopenReadFile(source.c_str(), &handle) != VEL_STATUS_OK) state.SkipWithError("open failed");
    qm::bench::BareCsvRows rows(target);
    for (std::int32_t start = 0; start < records; start += kBlock) {
      // The last block is shorter. For 10,000 records the starts are 0, 4096 and 8192, and the
      // last block holds 1808 records.
      const std::int32_t n = std::min(kBlock, records - start);
      std::int32_t read = 0;
      DllVelgetTimesFile(handle, start, n, seconds.data(), eighths.data(), &read);
      for (std::size_t c = 0; c < kVelBenchChannels; ++c) {
        // One call per channel fills values[c] for the block's records; the two nullptr arguments
        // ask for nothing else.
        DllVelgetMeasDataFile(handle, static_cast<std::int32_t>(c), start, n, nullptr, nullptr, values[c].data(),
                              &read);
      }
      for (std::int32_t k = 0; k < n; ++k) {
        std::int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
        // Each record's seconds become the calendar fields that start its CSV row.
        DllVeltoDateTime(seconds[k], &year, &month, &day, &hour, &minute, &second);
        rows.startRow(year, month, day, hour, minute, second);
        // Raw values are divided by 10, matching the recording's one decimal, so -2493 is written
        // as -249.3.
        for (std::size_t c = 0; c < kVelBenchChannels; ++c) rows.value(values[c][static_cast<std::size_t>(k)] / 10.0);
        rows.endRow();
      }
    }
    // The file is opened and closed in every iteration, so each iteration pays the full cost of a
    // file, as a conversion does.
    DllVelcloseReadFile(handle);
  }
  state.counters["values_per_second"] =
      benchmark::Counter(double(records) * kVelBenchChannels * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The sizes grow a hundredfold, so a per-value cost that grows with the file shows up between
// runs.
BENCHMARK(BM_VelToCsv)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VelBareLoopToCsv)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
