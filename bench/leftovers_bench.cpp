// The sweep for what a killed run left, in a target folder of many outputs
// and no hidden names: every run makes it, so it reads the names alone and
// looks at no file that is not one of its hidden kinds.
#include <benchmark/benchmark.h>

#include <fcntl.h>

#include <fstream>
#include <string>

#include "fileio/file_descriptor.h"
#include "platform/leftovers.h"
#include "testsupport/temp_dir.h"

namespace {

void BM_SweepOverPlainFiles(benchmark::State& state) {
  const qm::testsupport::TempDir dir;
  for (int i = 0; i < state.range(0); ++i) std::ofstream(dir / ("RUN" + std::to_string(i) + ".csv"));
  const qm::fileio::FileDescriptor folder(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (auto _ : state) qm::platform::removeLeftovers(folder.get());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SweepOverPlainFiles)->Arg(20'000)->Unit(benchmark::kMillisecond);

}  // namespace
