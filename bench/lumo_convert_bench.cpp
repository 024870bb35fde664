// Converting Lumo display recordings (.lds: minimum and maximum per channel)
// of growing length to CSV through the whole converter (library, binding,
// frame, cell writer); reports values per second, whose cost should not grow
// with the file, and the same CSV rows written by a bare loop over the
// library as the limit.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/engine/lumo_converter.h"
#include "app/services/tests/test_context.h"
#include "bench/linked_libraries.h"
#include "bench/lumo_recording.h"
#include "readers/lumo/include/DllLumoFileAccess.h"
#include "testsupport/damage.h"
#include "testsupport/data_image_builder.h"
#include "testsupport/temp_dir.h"

namespace {

constexpr std::size_t kChannels = 8;
constexpr std::size_t kValuesPerSample = kChannels * 2;  // minimum and maximum

qm::testsupport::TempDir& folder() {
  static qm::testsupport::TempDir dir;
  return dir;
}

// The display recording of `records` records, written once per size.
const std::string& recording(std::int32_t records) {
  static std::map<std::int32_t, std::string> paths;
  auto& path = paths[records];
  if (!path.empty()) return path;
  const qm::testsupport::DataImageSpec spec = qm::bench::lumoDisplayRecording(records, kChannels);
  path = (folder().path() / ("records" + std::to_string(records) + ".lds")).string();
  qm::testsupport::writeImage(path, qm::testsupport::buildDataImage(spec).bytes);
  return path;
}

void BM_LumoToCsv(benchmark::State& state) {
  const auto records = static_cast<std::int32_t>(state.range(0));
  const std::string& source = recording(records);
  qm::services::TestContext program;
  program->options.targetformat = 0;
  program->options.row = "1";
  program->options.col = "1";
  program->options.listseparator = ";";
  program->options.decseparator = ",";
  program->options.channellist = {"ALL"};
  program->options.measurementsinclusive = true;
  qm::engine::EngineContext engine(*program, {}, {}, {}, {}, qm::bench::linkedLumoFunctions());
  const std::string target = (folder().path() / "out").string();
  for (auto _ : state) {
    if (qm::engine::fkt_LumoconvertCSVXLS(engine, source, target, false) != 0) {
      state.SkipWithError("conversion failed");
    }
  }
  state.counters["values_per_second"] =
      benchmark::Counter(double(records) * kValuesPerSample * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The limit: the same rows written by a bare loop over the library (values
// and times a block at a time), the date texts formatted once a day and the
// numbers by std::to_chars, into one buffer written out in large pieces.
void BM_LumoBareLoopToCsv(benchmark::State& state) {
  constexpr std::int32_t kBlock = 4096;
  const auto records = static_cast<std::int32_t>(state.range(0));
  const std::string& source = recording(records);
  const std::string target = (folder().path() / "bare.csv").string();
  std::vector<std::vector<std::int32_t>> values(kValuesPerSample, std::vector<std::int32_t>(kBlock));
  std::vector<std::uint32_t> seconds(kBlock);
  std::vector<std::int32_t> eighths(kBlock);
  std::string out;
  out.reserve(512 * 1024);
  for (auto _ : state) {
    std::uint32_t handle = 0;
    if (DllLumoopenReadFile(source.c_str(), &handle) != LUMO_STATUS_OK) state.SkipWithError("open failed");
    std::FILE* file = std::fopen(target.c_str(), "wb");
    std::int32_t dayShown = -1;
    char date[16] = {};
    std::size_t dateLength = 0;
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
        if (day != dayShown) {
          dateLength = static_cast<std::size_t>(std::snprintf(date, sizeof date, "%02d.%02d.%04d", day, month, year));
          dayShown = day;
        }
        out.append(date, dateLength);
        char clock[24];
        const int clockLength = std::snprintf(clock, sizeof clock, ";\"%02d:%02d:%02d\"", hour, minute, second);
        out.append(clock, static_cast<std::size_t>(clockLength));
        for (std::size_t c = 0; c < kValuesPerSample; ++c) {
          char number[32];
          number[0] = ';';
          // Entries are 16 bits wide in a 4-byte slot.
          const auto raw = static_cast<std::int16_t>(values[c][r] & 0xFFFF);
          char* end = std::to_chars(number + 1, number + sizeof number, raw / 10.0).ptr;
          std::replace(number + 1, end, '.', ',');
          out.append(number, static_cast<std::size_t>(end - number));
        }
        out += "\r\n";
        if (out.size() >= 256 * 1024) {
          std::fwrite(out.data(), 1, out.size(), file);
          out.clear();
        }
      }
    }
    std::fwrite(out.data(), 1, out.size(), file);
    out.clear();
    std::fclose(file);
    DllLumocloseReadFile(handle);
  }
  state.counters["values_per_second"] =
      benchmark::Counter(double(records) * kValuesPerSample * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_LumoToCsv)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LumoBareLoopToCsv)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
