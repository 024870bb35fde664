// Converting Sorrel display recordings (minimum and maximum per channel;
// fixed-layout .vad and typed-block .vsd) of growing length to CSV through
// the whole converter (library, binding, frame, cell writer); reports values per second, whose cost should
// not grow with the file, the memory the conversion adds at its peak, and the
// same CSV rows written by a bare loop over the library as the limit.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/engine/sorrel/sorrel_converter.h"
#include "app/services/program/tests/test_context.h"
#include "bench/bare_csv_rows.h"
#include "bench/conversion_bench_setup.h"
#include "bench/linked_libraries.h"
#include "bench/peak_memory.h"
#include "readers/sorrel/include/DllSorrelFileAccess.h"
#include "testsupport/damage.h"
#include "testsupport/sorrel_block_file_builder.h"
#include "testsupport/sorrel_file_builder.h"

namespace {

constexpr std::size_t kChannels = 8;
constexpr std::size_t kValuesPerSample = kChannels * 2;  // minimum and maximum

using qm::bench::benchFolder;

// A display recording of `records` samples of kChannels 16-bit channels with
// one decimal, one sample a second, written once per size and layout.
const std::string& recording(std::int32_t records, bool blockFile) {
  static std::map<std::pair<std::int32_t, bool>, std::string> paths;
  auto& path = paths[{records, blockFile}];
  if (!path.empty()) return path;
  qm::testsupport::SorrelFileDescription file = qm::testsupport::sorrelSample(kChannels, records);
  file.kind = qm::testsupport::SorrelFileKind::Display;
  file.intervalUnit = 1000;
  file.intervalValue = 1000;
  file.firstTime = {.seconds = file.lastTime.seconds - static_cast<std::uint32_t>(records - 1), .unit = 1000,
                    .value = file.lastTime.value};
  file.value = [](std::size_t c, std::int32_t p, int k) {
    return static_cast<std::int32_t>((static_cast<std::size_t>(p) * 7 + c * 13) % 5000) - 2500 + k;
  };
  path = (benchFolder().path() / ("records" + std::to_string(records) + (blockFile ? ".vsd" : ".vad"))).string();
  if (blockFile) {
    qm::testsupport::SorrelBlockFileDescription blocks;
    blocks.blocks = {qm::testsupport::sorrelBlock(qm::testsupport::kSorrelDataBlock,
                                                  qm::testsupport::SorrelDataBody{file})};
    qm::testsupport::writeImage(path, qm::testsupport::buildSorrelBlockFile(blocks).bytes);
  } else {
    qm::testsupport::writeImage(path, qm::testsupport::buildSorrelFixedFile(file).bytes);
  }
  return path;
}

void BM_SorrelToCsv(benchmark::State& state) {
  const auto records = static_cast<std::int32_t>(state.range(0));
  const std::string& source = recording(records, state.range(1) != 0);
  qm::services::TestContext program;
  qm::bench::setConversionOptions(program->options, 0);
  program->options.measurementsinclusive = true;
  qm::engine::EngineContext engine(*program, {}, {}, {}, qm::bench::linkedSorrelFunctions());
  const std::string target = (benchFolder().path() / "out").string();
  const double before = qm::bench::resetPeakMemory();
  for (auto _ : state) {
    if (qm::engine::fkt_SorrelconvertCSVXLS(engine, source, target, false) != 0) {
      state.SkipWithError("conversion failed");
    }
  }
  // What the conversion added at its peak: should not grow with the file
  // beyond the reader's own copy of a block file.
  state.counters["peak_added_MiB"] = qm::bench::residentMiB("VmHWM:") - before;
  state.counters["values_per_second"] =
      benchmark::Counter(double(records) * kValuesPerSample * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The limit: the same rows written by a bare loop over the library (values
// a block at a time, each sample's time by its own read, as the library
// hands times out).
void BM_SorrelBareLoopToCsv(benchmark::State& state) {
  constexpr std::int32_t kBlock = 4096;
  const auto records = static_cast<std::int32_t>(state.range(0));
  const std::string& source = recording(records, state.range(1) != 0);
  const std::string target = (benchFolder().path() / "bare.csv").string();
  std::vector<std::vector<std::int16_t>> values(kValuesPerSample, std::vector<std::int16_t>(kBlock));
  std::vector<std::uint8_t> alarms(kBlock);
  for (auto _ : state) {
    std::uint32_t handle = 0;
    if (DllSorrelOpenReadFile(source.c_str(), &handle) != SORREL_STATUS_OK) state.SkipWithError("open failed");
    qm::bench::BareCsvRows rows(target);
    for (std::int32_t start = 0; start < records; start += kBlock) {
      const std::int32_t n = std::min(kBlock, records - start);
      std::int32_t seconds = 0, ms = 0;
      for (std::size_t c = 0; c < kChannels; ++c) {
        for (std::int32_t index = 0; index < 2; ++index) {
          DllSorrelGetShortData(handle, static_cast<std::int32_t>(c), start, index, n,
                                values[2 * c + static_cast<std::size_t>(index)].data(), &seconds, &ms);
        }
        DllSorrelGetAlarmData(handle, static_cast<std::int32_t>(c), start, n, alarms.data());
      }
      for (std::int32_t k = 0; k < n; ++k) {
        std::int32_t value = 0;
        DllSorrelGetShortData(handle, 0, start + k, 0, 1, &value, &seconds, &ms);
        std::int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
        DllSorreltoDateTime(seconds, &year, &month, &day, &hour, &minute, &second);
        rows.startRow(year, month, day, hour, minute, second);
        for (std::size_t c = 0; c < kValuesPerSample; ++c) rows.value(values[c][static_cast<std::size_t>(k)] / 10.0);
        rows.endRow();
      }
    }
    DllSorrelCloseFile(&handle);
  }
  state.counters["values_per_second"] =
      benchmark::Counter(double(records) * kValuesPerSample * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Records, then the layout: 0 fixed (.vad), 1 typed blocks (.vsd).
BENCHMARK(BM_SorrelToCsv)
    ->ArgsProduct({{10'000, 100'000, 1'000'000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SorrelBareLoopToCsv)
    ->ArgsProduct({{10'000, 100'000, 1'000'000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
