// Converting Lumo display recordings (.lds: minimum and maximum per channel)
// of growing length to CSV through the whole converter (library, binding,
// frame, cell writer); reports values per second, whose cost should not grow
// with the file, and the same CSV rows written by a bare loop over the
// library as the limit.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/engine/lumo/lumo_converter.h"
#include "app/services/program/tests/test_context.h"
#include "bench/bare_csv_rows.h"
#include "bench/conversion_bench_setup.h"
#include "bench/linked_libraries.h"
#include "bench/lumo_recording.h"
#include "readers/lumo/include/DllLumoFileAccess.h"
#include "testsupport/damage.h"
#include "testsupport/data_image_builder.h"

namespace {

constexpr std::size_t kChannels = 8;
constexpr std::size_t kValuesPerSample = kChannels * 2;  // minimum and maximum

using qm::bench::benchFolder;

// The display recording of `records` records, written once per size.
const std::string& recording(std::int32_t records) {
  static std::map<std::int32_t, std::string> paths;
  auto& path = paths[records];
  if (!path.empty()) return path;
  const qm::testsupport::DataImageSpec spec = qm::bench::lumoDisplayRecording(records, kChannels);
  path = (benchFolder().path() / ("records" + std::to_string(records) + ".lds")).string();
  qm::testsupport::writeImage(path, qm::testsupport::buildDataImage(spec).bytes);
  return path;
}

void BM_LumoToCsv(benchmark::State& state) {
  const auto records = static_cast<std::int32_t>(state.range(0));
  const std::string& source = recording(records);
  qm::services::TestContext program;
  qm::bench::setConversionOptions(program->options, 0);
  program->options.measurementsinclusive = true;
  qm::engine::EngineContext engine(*program, {}, {}, {}, {}, qm::bench::linkedLumoFunctions());
  const std::string target = (benchFolder().path() / "out").string();
  for (auto _ : state) {
    if (qm::engine::fkt_LumoconvertCSVXLS(engine, source, target, false) != 0) {
      state.SkipWithError("conversion failed");
    }
  }
  state.counters["values_per_second"] =
      benchmark::Counter(double(records) * kValuesPerSample * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The limit: the same rows written by a bare loop over the library (values
// and times a block at a time).
void BM_LumoBareLoopToCsv(benchmark::State& state) {
  constexpr std::int32_t kBlock = 4096;
  const auto records = static_cast<std::int32_t>(state.range(0));
  const std::string& source = recording(records);
  const std::string target = (benchFolder().path() / "bare.csv").string();
  std::vector<std::vector<std::int32_t>> values(kValuesPerSample, std::vector<std::int32_t>(kBlock));
  std::vector<std::uint32_t> seconds(kBlock);
  std::vector<std::int32_t> eighths(kBlock);
  for (auto _ : state) {
    std::uint32_t handle = 0;
    if (DllLumoopenReadFile(source.c_str(), &handle) != LUMO_STATUS_OK) state.SkipWithError("open failed");
    qm::bench::BareCsvRows rows(target);
    for (std::int32_t start = 0; start < records; start += kBlock) {
      const std::int32_t n = std::min(kBlock, records - start);
      std::uint32_t time = 0;
      std::int32_t part = 0, written = 0;
      DllLumogetTimes(handle, start, n, seconds.data(), eighths.data(), &written);
      for (std::size_t column = 0; column < kValuesPerSample; ++column) {
        DllLumogetMeasData(handle, static_cast<std::int32_t>(column), start, n, &time, &part, values[column].data(),
                           &written);
      }
      for (std::int32_t k = 0; k < n; ++k) {
        const auto r = static_cast<std::size_t>(k);
        std::int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
        DllLumotoDateTime(static_cast<std::int32_t>(seconds[r]), &year, &month, &day, &hour, &minute, &second);
        rows.startRow(year, month, day, hour, minute, second);
        // Entries are 16 bits wide in a 4-byte slot.
        for (std::size_t c = 0; c < kValuesPerSample; ++c) {
          rows.value(static_cast<std::int16_t>(values[c][r] & 0xFFFF) / 10.0);
        }
        rows.endRow();
      }
    }
    DllLumocloseReadFile(handle);
  }
  state.counters["values_per_second"] =
      benchmark::Counter(double(records) * kValuesPerSample * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_LumoToCsv)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LumoBareLoopToCsv)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
