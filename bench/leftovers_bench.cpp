// The sweep for what killed runs left, which every run makes before it
// starts on a file: the record of an ended run (here twenty entries, all
// gone, as a run that ended well leaves it) is read, each entry looked at
// where it was, and the record removed.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "fileio/file_descriptor.h"
#include "platform/held_files/leftovers.h"
#include "platform/held_files/run_record.h"
#include "testsupport/other_runs.h"
#include "testsupport/temp_dir.h"

namespace {

constexpr int kEntries = 20;

void BM_SweepAnEndedRunsRecord(benchmark::State& state) {
  const qm::testsupport::TempDir dir;
  ::setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
  const qm::fileio::FileDescriptor folder(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const auto none = [](int, const std::string&, const auto&) { return std::optional<std::string>(); };
  for (auto _ : state) {
    state.PauseTiming();
    qm::testsupport::inKilledRun([&] {
      for (int i = 0; i < kEntries; ++i) {
        std::string name;
        qm::platform::createRecordedFile(folder.get(), ".qm-claim-", 0600, name);
        ::unlinkat(folder.get(), name.c_str(), 0);
      }
    });
    state.ResumeTiming();
    qm::platform::takeAwayEndedRuns(none);
  }
}
BENCHMARK(BM_SweepAnEndedRunsRecord)->Unit(benchmark::kMicrosecond);

}  // namespace
