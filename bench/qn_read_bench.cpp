// Reading every sample of scan-wise QN recordings of growing length through
// the library's plain exports; the cost per sample should not grow with the file.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "readers/qn/include/DllQNFileAccess.h"
#include "testsupport/damage.h"
#include "testsupport/qn_file_builder.h"
#include "testsupport/temp_dir.h"

namespace {

// Twice the channel count of the shared QN recording; this file writes its own recordings and does
// not use that one.
constexpr std::uint32_t kChannels = 16;

// A recording of `scans` scans of kChannels 2-byte channels, written once per size.
const std::string& recording(std::uint32_t scans) {
  // Static, so each size is built once and the folder lives until the program exits.
  static qm::testsupport::TempDir dir;
  static std::map<std::uint32_t, std::string> paths;
  auto& path = paths[scans];
  if (!path.empty()) return path;
  qm::testsupport::QnFileDescription recording;
  for (std::uint32_t c = 0; c < kChannels; ++c) {
    qm::testsupport::QnChannelDescription channel;
    channel.position = c;
    recording.channels.push_back(channel);
  }
  qm::testsupport::QnFifoDescription fifo;
  fifo.ringStart = scans / 3;  // the read wraps once, as in a running recorder
  fifo.scans.resize(scans);
  for (std::uint32_t i = 0; i < scans; ++i) {
    fifo.scans[i].pcTime = i;
    // Each slot is {0, i}, so channel values follow the scan index.
    fifo.scans[i].slots.resize(kChannels, {0, i});
  }
  recording.units = {{1, 0, 0, {fifo}}};
  path = (dir / ("scans" + std::to_string(scans) + ".qnd")).string();
  qm::testsupport::writeImage(path, qm::testsupport::buildQnFile(recording).bytes);
  return path;
}

// The file is opened once, outside the timed loop, so only the reads are measured. Each iteration
// reads every scan of every channel from scan 0 into the same buffers, each channel overwriting
// the last.
void BM_QnReadAllSamples(benchmark::State& state) {
  const auto scans = static_cast<std::uint32_t>(state.range(0));
  uint32_t handle = 0;
  if (DllQNOpenReadFile(recording(scans).c_str(), &handle) != QN_STATUS_OK) {
    state.SkipWithError("cannot open the recording");
    return;
  }
  std::vector<int64_t> pcTimes(scans);
  std::vector<uint16_t> alarms(scans);
  std::vector<int16_t> values(scans);
  for (auto _ : state) {
    for (uint32_t c = 0; c < kChannels; ++c) {
      const int32_t status = DllQNGetFileFifoShortData(handle, 0, 0, static_cast<int32_t>(c),
                                                       static_cast<int32_t>(scans), 0, pcTimes.data(),
                                                       nullptr, nullptr, alarms.data(), values.data());
      // SkipWithError does not leave the loop; the remaining channels are still read.
      if (status != QN_STATUS_OK) state.SkipWithError("read failed");
    }
    benchmark::DoNotOptimize(values.data());
    benchmark::ClobberMemory();
  }
  const double samples = static_cast<double>(scans) * kChannels;
  state.counters["samples/s"] =
      benchmark::Counter(samples * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // With kInvert on top of kIsRate, the counter reports time per sample rather than samples per
  // time.
  state.counters["ns/sample"] = benchmark::Counter(
      samples * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // The handle is closed only after all iterations.
  DllQNCloseReadFile(&handle);
}
BENCHMARK(BM_QnReadAllSamples)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
