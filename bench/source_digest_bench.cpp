// The looks a run takes at a recording on a card or share, whose times show
// no rewrite (at the hold, before the outputs are named, and at the step on
// the source: one digest each, through a new open of the held recording),
// together, against the conversion of the same recording to CSV: a QN
// recording of about 100 MB, read from the page cache. The looks should cost
// under a tenth of the conversion.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "app/engine/qn/qn_converter.h"
#include "app/services/program/tests/test_context.h"
#include "bench/conversion_bench_setup.h"
#include "bench/linked_libraries.h"
#include "bench/qn_recording.h"
#include "fileio/file_descriptor.h"
#include "platform/held_files/content_digest.h"

namespace {

using qm::bench::benchFolder;

// 32 bytes a scan: about 100 MB.
constexpr std::uint32_t kScans = 3'300'000;
constexpr int kLooksOfACardRun = 3;

void BM_LooksOfACardRun(benchmark::State& state) {
  const std::string& source = qm::bench::qnRecording(kScans);
  const qm::fileio::FileDescriptor file(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat status {};
  if (!file.valid() || ::fstat(file.get(), &status) != 0) state.SkipWithError("the recording cannot be opened");
  // From the page cache, as the run's looks after its read find it.
  qm::platform::contentDigest(file.get());
  for (auto _ : state) {
    for (int look = 0; look < kLooksOfACardRun; ++look) {
      if (!qm::platform::contentDigest(file.get())) state.SkipWithError("the recording cannot be read");
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(status.st_size) * kLooksOfACardRun * state.iterations());
}

void BM_ConversionOfTheRecordingToCsv(benchmark::State& state) {
  const std::string& source = qm::bench::qnRecording(kScans);
  qm::services::TestContext program;
  qm::bench::setConversionOptions(program->options, 0);
  qm::engine::EngineContext engine(*program, qm::bench::linkedQnFunctions(), {});
  const std::string target = (benchFolder() / "out").string();
  for (auto _ : state) {
    if (qm::engine::fkt_QNconvertCSVXLS(engine, source, target, false) != 0) state.SkipWithError("conversion failed");
  }
}

BENCHMARK(BM_LooksOfACardRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConversionOfTheRecordingToCsv)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
