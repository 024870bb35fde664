// Converting QN recordings of growing length to CSV and to a worksheet
// through the whole converter (reader library, binding, frame, cell writer);
// reports values per second, whose cost should not grow with the file, and
// the same CSV rows written by a bare loop over the library as the limit.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/engine/qn/qn_converter.h"
#include "app/services/program/tests/test_context.h"
#include "bench/conversion_bench_setup.h"
#include "bench/linked_libraries.h"
#include "bench/qn_recording.h"
#include "readers/qn/include/DllQNFileAccess.h"

namespace {

using qm::bench::benchFolder;
using qm::bench::kQnBenchChannels;

// Shared body of the CSV (targetformat 0) and worksheet (targetformat 1) benchmarks. Every
// iteration converts the same recording into the same target, so only the conversion itself is
// timed and the rate counts every channel of every scan.
void convert(benchmark::State& state, double targetformat) {
  const auto scans = static_cast<std::uint32_t>(state.range(0));
  const std::string& source = qm::bench::qnRecording(scans);
  qm::services::TestContext program;
  qm::bench::setConversionOptions(program->options, targetformat);
  qm::engine::EngineContext engine(*program, qm::bench::linkedQnFunctions(), {});
  const std::string target = (benchFolder() / "out").string();
  for (auto _ : state) {
    if (qm::engine::fkt_QNconvertCSVXLS(engine, source, target, false) != 0) state.SkipWithError("conversion failed");
  }
  state.counters["values_per_second"] =
      benchmark::Counter(double(scans) * kQnBenchChannels * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The limit: the same rows written by a bare loop over the library, with the
// date texts formatted once a day and the numbers by std::to_chars, into one
// buffer written out in large pieces.
void BM_QnBareLoopToCsv(benchmark::State& state) {
  // Scans read per library call; the last block takes the remainder, e.g. 10000 scans give blocks
  // of 4096, 4096 and 1808.
  constexpr std::int32_t kBlock = 4096;
  const auto scans = static_cast<std::int32_t>(state.range(0));
  const std::string& source = qm::bench::qnRecording(static_cast<std::uint32_t>(scans));
  const std::string target = (benchFolder() / "bare.csv").string();
  std::vector<std::int32_t> seconds(kBlock), milliseconds(kBlock);
  std::vector<std::vector<std::int16_t>> values(kQnBenchChannels, std::vector<std::int16_t>(kBlock));
  std::string out;
  // Room for a full 256 KiB flush threshold plus the row that crosses it, so the buffer does not
  // grow during the run.
  out.reserve(512 * 1024);
  for (auto _ : state) {
    std::uint32_t handle = 0;
    if (DllQNOpenReadFile(source.c_str(), &handle) != QN_STATUS_OK) state.SkipWithError("open failed");
    std::FILE* file = std::fopen(target.c_str(), "wb");
    // -1 is never a day number here, so the first scan always formats the date.
    std::int64_t dayShown = -1;
    char date[16] = {};
    std::size_t dateLength = 0;
    for (std::int32_t start = 0; start < scans; start += kBlock) {
      const std::int32_t n = std::min(kBlock, scans - start);
      // This first call fetches only the scan times, with the value outputs left null; the loop
      // below then fetches each channel's values for the same block.
      DllQNGetFileFifoShortData(handle, 0, 0, 0, n, start, nullptr, seconds.data(), milliseconds.data(), nullptr,
                                nullptr);
      for (std::uint32_t c = 0; c < kQnBenchChannels; ++c) {
        DllQNGetFileFifoShortData(handle, 0, 0, static_cast<std::int32_t>(c), n, start, nullptr, nullptr, nullptr,
                                  nullptr, values[c].data());
      }
      for (std::int32_t k = 0; k < n; ++k) {
        // Days since 1970-01-01, UTC. For example, kQnBenchStart 1716555909 gives day 19867 with
        // 47109 seconds left over, which the clock below writes as 13:05:09.
        const std::int64_t day = seconds[k] / 86400;
        if (day != dayShown) {
          const std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{day}}};
          dateLength = static_cast<std::size_t>(std::snprintf(date, sizeof date, "%02u.%02u.%04d",
                                                              unsigned(ymd.day()), unsigned(ymd.month()),
                                                              int(ymd.year())));
          dayShown = day;
        }
        out.append(date, dateLength);
        const std::int32_t second = seconds[k] % 86400;
        const std::int32_t ms = milliseconds[k];
        const auto digit = [](std::int32_t value) { return static_cast<char>('0' + value); };
        // Each digit is taken directly from the second of the day, with no division into h/m/s
        // variables. For 47109: 47109/36000=1, 47109/3600%10=3, 47109/600%6=0, 47109/60%10=5,
        // 47109%60/10=0, 47109%10=9.
        const char clock[] = {';', '"', digit(second / 36000), digit(second / 3600 % 10), ':',
                              digit(second / 600 % 6), digit(second / 60 % 10), ':', digit(second % 60 / 10),
                              digit(second % 10), '.', digit(ms / 100), digit(ms / 10 % 10), digit(ms % 10), '"'};
        out.append(clock, sizeof clock);
        for (std::uint32_t c = 0; c < kQnBenchChannels; ++c) {
          char number[32];
          number[0] = ';';
          // One decimal, written in shortest form; a raw 123 becomes "12.3" and then "12,3" after
          // the replace on the next line.
          char* end = std::to_chars(number + 1, number + sizeof number, values[c][static_cast<std::size_t>(k)] / 10.0).ptr;
          std::replace(number + 1, end, '.', ',');
          out.append(number, static_cast<std::size_t>(end - number));
        }
        out += "\r\n";
        // Writes the buffer out in pieces of at least 256 KiB instead of once per row.
        if (out.size() >= 256 * 1024) {
          std::fwrite(out.data(), 1, out.size(), file);
          out.clear();
        }
      }
    }
    // Writes out whatever is left below the threshold when the file ends.
    std::fwrite(out.data(), 1, out.size(), file);
    out.clear();
    std::fclose(file);
    DllQNCloseReadFile(&handle);
  }
  state.counters["values_per_second"] =
      benchmark::Counter(double(scans) * kQnBenchChannels * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_QnToCsv(benchmark::State& state) { convert(state, 0); }
void BM_QnToWorksheet(benchmark::State& state) { convert(state, 1); }

// The worksheet holds at most 65536 rows: its largest size stays below that.
BENCHMARK(BM_QnToCsv)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QnBareLoopToCsv)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
// The worksheet benchmark's largest size is 60000 scans, below the worksheet row limit.
BENCHMARK(BM_QnToWorksheet)->Arg(10'000)->Arg(60'000)->Unit(benchmark::kMillisecond);

}  // namespace
