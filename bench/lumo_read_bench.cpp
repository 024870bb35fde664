// Reading every sample value (both values of every channel), every alarm
// byte and every sample time of Lumo display files of growing length
// through the library's exports, the way the program reads a file: open it,
// read column after column, close it. The cost per sample should not grow
// with the file.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "bench/read_all_samples.h"
#include "bench/recording_samples.h"
#include "readers/lumo/include/DllLumoFileAccess.h"
#include "testsupport/data_image_builder.h"
#include "testsupport/damage.h"
#include "testsupport/temp_dir.h"

namespace {

constexpr std::int32_t kChannels = 8;
constexpr std::int32_t kColumns = 2 * kChannels;  // a display file keeps two values per channel and sample

// A Lumo2000 display file of `records` records in a ring that wraps in the
// middle, with an alarm per channel, written once per size.
const std::string& recording(std::int32_t records) {
  static qm::testsupport::TempDir dir;
  static std::map<std::int32_t, std::string> paths;
  auto& path = paths[records];
  if (!path.empty()) return path;
  qm::testsupport::DataImageSpec spec;
  spec.model = 0x21;
  spec.fileKind = 1;
  qm::bench::addReadSamples(spec, records, kChannels, false);
  path = (dir / ("records" + std::to_string(records) + ".lds")).string();
  qm::testsupport::writeImage(path, qm::testsupport::buildDataImage(spec).bytes);
  return path;
}

void BM_LumoReadAllSamples(benchmark::State& state) {
  const auto records = static_cast<std::int32_t>(state.range(0));
  const std::string& path = recording(records);
  qm::bench::SampleBuffers buffers(records);
  for (auto _ : state) {
    std::uint32_t handle = 0;
    if (DllLumoopenReadFile(path.c_str(), &handle) != LUMO_STATUS_OK) {
      state.SkipWithError("cannot open the recording");
      return;
    }
    qm::bench::readAllSamples(state, handle, records, kColumns, buffers, DllLumogetTimes, DllLumogetMeasData,
                              DllLumogetAlarm);
    DllLumocloseReadFile(handle);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(records) * kColumns);
}

BENCHMARK(BM_LumoReadAllSamples)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
