// Throughput of the CRC-16 that every recorder file is checked with.
#include <benchmark/benchmark.h>

#include <vector>

#include "readers/common/crc16.h"

static void BM_Crc16(benchmark::State& state) {
  std::vector<std::uint8_t> data(static_cast<std::size_t>(state.range(0)), 0x5A);
  for (auto _ : state) {
    benchmark::DoNotOptimize(qm::readers::crc16Update(qm::readers::kCrc16Start, data.size(), data.data()));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc16)->Range(1 << 10, 1 << 22);
