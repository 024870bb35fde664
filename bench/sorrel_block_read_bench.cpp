// Reading every sample value (both values of every channel) and every alarm
// byte of Sorrel block files (.vsd), plain and keyed, of growing length
// through the library's exports as the binding reads them: open, then block
// after block of records, channel after channel within each block, close.
// The cost per sample should not grow with the file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "readers/sorrel/include/DllSorrelFileAccess.h"
#include "testsupport/damage.h"
#include "testsupport/sorrel_block_file_builder.h"
#include "testsupport/temp_dir.h"

namespace {

constexpr std::size_t kChannels = 16;
constexpr int kValues = 2;  // a display file keeps two values per channel and sample
constexpr std::int32_t kBlock = 4096;  // records the binding asks for in one call

// A .vsd file whose data block holds `records` records of kChannels 16-bit
// channels with a few alarms, written once per size and key.
const std::string& recording(std::int32_t records, std::uint32_t key) {
  static qm::testsupport::TempDir dir;
  static std::map<std::pair<std::int32_t, std::uint32_t>, std::string> paths;
  auto& path = paths[{records, key}];
  if (!path.empty()) return path;
  qm::testsupport::SorrelFileDescription d = qm::testsupport::sorrelSample(kChannels, records);
  d.value = [](std::size_t c, std::int32_t p, int k) { return static_cast<std::int32_t>((p + c + k) & 0x7FFF); };
  for (std::int64_t at = 1; at < records; at *= 10) {
    qm::testsupport::SorrelAlarm on, off;
    on.channel = off.channel = static_cast<std::uint16_t>(1 + at % kChannels);
    on.sample = d.firstSample + at;
    off.sample = on.sample + 1;
    off.status = 2;
    d.alarms.push_back(on);
    d.alarms.push_back(off);
  }
  qm::testsupport::SorrelBlockFileDescription file;
  file.keyWord = key;
  file.blocks = {qm::testsupport::sorrelBlock(qm::testsupport::kSorrelDataBlock, qm::testsupport::SorrelDataBody{d})};
  path = (dir / ("records" + std::to_string(records) + "_" + std::to_string(key) + ".vsd")).string();
  qm::testsupport::writeImage(path, qm::testsupport::buildSorrelBlockFile(file).bytes);
  return path;
}

void BM_SorrelBlockReadAllSamples(benchmark::State& state) {
  const auto records = static_cast<std::int32_t>(state.range(0));
  const std::string& path = recording(records, state.range(1) != 0 ? 0x5EED1234u : 0u);
  std::vector<int16_t> values(static_cast<std::size_t>(kBlock));
  std::vector<uint8_t> bits(static_cast<std::size_t>(kBlock));
  for (auto _ : state) {
    uint32_t handle = 0;
    if (DllSorrelOpenReadFile(path.c_str(), &handle) != SORREL_STATUS_OK) {
      state.SkipWithError("cannot open the recording");
      return;
    }
    for (std::int32_t first = 0; first < records; first += kBlock) {
      const std::int32_t n = std::min(kBlock, records - first);
      for (std::int32_t c = 0; c < static_cast<std::int32_t>(kChannels); ++c) {
        for (std::int32_t k = 0; k < kValues; ++k) {
          if (DllSorrelGetShortData(handle, c, first, k, n, values.data(), nullptr, nullptr) != SORREL_STATUS_OK) {
            state.SkipWithError("read failed");
          }
        }
        if (DllSorrelGetAlarmData(handle, c, first, n, bits.data()) != SORREL_STATUS_OK) {
          state.SkipWithError("alarm read failed");
        }
      }
    }
    benchmark::DoNotOptimize(values.data());
    benchmark::DoNotOptimize(bits.data());
    DllSorrelCloseFile(&handle);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(records) * kChannels * kValues);
}

BENCHMARK(BM_SorrelBlockReadAllSamples)
    ->ArgsProduct({{10'000, 100'000, 1'000'000}, {0, 1}})
    ->ArgNames({"records", "keyed"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
