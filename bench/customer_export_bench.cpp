// The customer text export of QN recordings of growing length (every channel
// listed, one line per channel and scan) through the whole export (library,
// binding, reader, line writer); reports values per second, whose cost
// should not grow with the file, and the memory the export adds at its
// peak, which should not grow either.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/engine/customer_export/customer_export.h"
#include "app/services/program/tests/test_context.h"
#include "bench/linked_libraries.h"
#include "bench/peak_memory.h"
#include "bench/qn_recording.h"

namespace {

void BM_QnToCustomerText(benchmark::State& state) {
  const auto scans = static_cast<std::uint32_t>(state.range(0));
  const std::string& source = qm::bench::qnRecording(scans);
  qm::services::TestContext program;
  program->options.targetformat = 3;
  program->options.listseparator = ";";
  program->options.channellist = {"ALL"};
  qm::engine::EngineContext engine(*program, qm::bench::linkedQnFunctions(), {});
  const std::string target = (qm::bench::benchFolder() / "customer").string();
  const std::string written = target + ".tmp";
  const double before = qm::bench::resetPeakMemory();
  for (auto _ : state) {
    // The export makes its output new, never over an earlier one.
    state.PauseTiming();
    std::filesystem::remove(written);
    state.ResumeTiming();
    if (qm::engine::fkt_convertMeridane(engine, source, target, false) != 0) state.SkipWithError("export failed");
  }
  state.counters["peak_added_MiB"] = qm::bench::residentMiB("VmHWM:") - before;
  state.counters["values_per_second"] = benchmark::Counter(
      double(scans) * qm::bench::kQnBenchChannels * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_QnToCustomerText)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
