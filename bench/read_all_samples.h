// The read benchmarks' walk over an open display file, the way the program
// reads one: every sample time, then column after column, each channel's
// alarm bytes beside its first column.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm::bench {

// What one walk reads into, sized for the whole file.
struct SampleBuffers {
  explicit SampleBuffers(std::int32_t records)
      : values(static_cast<std::size_t>(records)),
        bits(static_cast<std::size_t>(records)),
        seconds(static_cast<std::size_t>(records)),
        eighths(static_cast<std::size_t>(records)) {}
  std::vector<std::int16_t> values;
  std::vector<std::uint8_t> bits;
  std::vector<std::uint32_t> seconds;
  std::vector<std::int32_t> eighths;
};

// `getTimes`, `getValues` and `getAlarm` are the library's exports; a column
// that delivers fewer than `records` values fails the benchmark.
template <typename GetTimes, typename GetValues, typename GetAlarm>
void readAllSamples(benchmark::State& state, std::uint32_t handle, std::int32_t records, std::int32_t columns,
                    SampleBuffers& b, GetTimes getTimes, GetValues getValues, GetAlarm getAlarm) {
  std::uint32_t time = 0;
  std::int32_t part = 0, written = 0;
  getTimes(handle, 0, records, b.seconds.data(), b.eighths.data(), &written);
  for (std::int32_t column = 0; column < columns; ++column) {
    getValues(handle, column, 0, records, &time, &part, b.values.data(), &written);
    if (written != records) state.SkipWithError("short read");
    if (column % 2 == 0) getAlarm(handle, column / 2, 0, records, b.bits.data(), &written);
  }
  benchmark::DoNotOptimize(b.values.data());
  benchmark::DoNotOptimize(b.bits.data());
  benchmark::DoNotOptimize(b.seconds.data());
}

}  // namespace qm::bench
