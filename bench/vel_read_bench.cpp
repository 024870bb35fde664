// Reading every sample (minimum and maximum of every channel) of Vel display
// files of growing length through the front library, the way the program
// reads a file: open it, read channel after channel, close it. The cost
// per sample should not grow with the file.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "readers/vel/front/include/DllVelFileAccess32.h"
#include "testsupport/damage.h"
#include "testsupport/temp_dir.h"
#include "testsupport/vel_file_builder.h"

namespace {

constexpr std::uint32_t kChannels = 16;
constexpr std::uint32_t kColumns = 2 * kChannels;  // minimum and maximum

// A display file of `records` records of kChannels 16-bit channels, written once per size.
const std::string& recording(std::uint32_t records) {
  static qm::testsupport::TempDir dir;
  static std::map<std::uint32_t, std::string> paths;
  auto& path = paths[records];
  if (!path.empty()) return path;
  qm::testsupport::VelFileDescription recording;
  recording.kind = qm::testsupport::VelFileKind::Display;
  for (std::uint32_t c = 0; c < kChannels; ++c) {
    qm::testsupport::VelChannelDescription channel;
    channel.number = static_cast<std::int16_t>(c);
    recording.channels.push_back(channel);
  }
  recording.recordCount = records;
  recording.oldestSlot = records / 3;  // the read wraps once, as in a running recorder
  recording.value = [](std::uint32_t record, std::size_t column) {
    return static_cast<std::int32_t>((record + column) & 0x7FFF);
  };
  path = (dir / ("records" + std::to_string(records) + ".vds")).string();
  qm::testsupport::writeImage(path, qm::testsupport::buildVelFile(recording).bytes);
  return path;
}

void BM_VelReadAllSamples(benchmark::State& state) {
  const auto records = static_cast<std::uint32_t>(state.range(0));
  const std::string& path = recording(records);
  std::vector<int16_t> values(records);
  for (auto _ : state) {
    uint32_t handle = 0;
    if (DllVelopenReadFile(path.c_str(), &handle) != VEL_STATUS_OK) {
      state.SkipWithError("cannot open the recording");
      return;
    }
    for (uint32_t column = 0; column < kColumns; ++column) {
      int32_t count = 0;
      const int32_t status =
          DllVelgetDataFile(handle, static_cast<int32_t>(column), 0, static_cast<int32_t>(records), nullptr,
                            nullptr, values.data(), &count);
      if (status != VEL_STATUS_OK || count != static_cast<int32_t>(records)) state.SkipWithError("read failed");
    }
    DllVelcloseReadFile(handle);
    benchmark::DoNotOptimize(values.data());
    benchmark::ClobberMemory();
  }
  const double samples = static_cast<double>(records) * kColumns;
  state.counters["samples/s"] =
      benchmark::Counter(samples * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["ns/sample"] = benchmark::Counter(samples * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_VelReadAllSamples)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
