// Reading every sample value (both values of every channel), every alarm
// byte and every sample time of keyed Teal display containers of growing
// length through the library's exports, the way the program reads a file:
// open it (the whole container deciphered), read column after column, close
// it. A combine block maps every position, so each read goes through the
// mapping. The cost per sample should not grow with the file.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "bench/read_all_samples.h"
#include "bench/recording_samples.h"
#include "readers/teal/include/DllTealFileAccess.h"
#include "testsupport/teal_container_builder.h"
#include "testsupport/temp_dir.h"

namespace {

namespace ts = qm::testsupport;

constexpr std::int32_t kChannels = 8;
constexpr std::int32_t kColumns = 2 * kChannels;  // a display file keeps two values per channel and sample
constexpr std::uint32_t kKeyWord = 0x5EEDF00D;

// A keyed container with every block type whose display data holds
// `records` records in a ring that wraps in the middle, with an alarm per
// channel, written once per size.
const std::string& recording(std::int32_t records) {
  static ts::TempDir dir;
  static std::map<std::int32_t, std::string> paths;
  auto& path = paths[records];
  if (!path.empty()) return path;
  ts::DataImageSpec spec = ts::tealDataImageSample(18, true, 0);
  spec.channels.clear();
  qm::bench::addReadSamples(spec, records, kChannels, true);

  ts::TealContainerDescription d = ts::tealContainerSample(kKeyWord);
  for (auto& block : d.blocks) {
    if (block.type == ts::kTealEventBlock) {
      block.type = ts::kTealDisplayBlock;
      block.body = ts::TealDataBody{spec};
    }
    if (block.type == ts::kTealCombineBlock) {
      ts::TealCombineBody combine;
      ts::TealFileBlock all;
      all.firstSerial = 1;
      all.lastSerial = static_cast<std::uint32_t>(records);
      all.logicalFirst = 1;
      all.logicalLast = static_cast<std::uint32_t>(records);
      combine.fileBlocks = {all};
      block.body = combine;
    }
  }
  path = (dir / ("records" + std::to_string(records) + ".vbd")).string();
  ts::writeTealContainer(path, d);
  return path;
}

void BM_TealReadAllSamples(benchmark::State& state) {
  const auto records = static_cast<std::int32_t>(state.range(0));
  const std::string& path = recording(records);
  qm::bench::SampleBuffers buffers(records);
  for (auto _ : state) {
    std::uint32_t handle = 0;
    if (DllTealopenReadFile(path.c_str(), nullptr, &handle) != TEAL_STATUS_OK) {
      state.SkipWithError("cannot open the recording");
      return;
    }
    qm::bench::readAllSamples(state, handle, records, kColumns, buffers, DllTealgetTimes, DllTealgetMeasData,
                              DllTealgetAlarm);
    DllTealcloseReadFile(handle);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(records) * kColumns);
}

BENCHMARK(BM_TealReadAllSamples)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
