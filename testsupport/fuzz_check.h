// What the fuzz targets share besides the memory file: a check that stops
// the run so libFuzzer keeps the input, and the indexes to probe a table of
// a given size with.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

// A broken promise of the code under test: report where and abort, which
// libFuzzer records as a crash with the input that caused it.
#define QM_FUZZ_CHECK(condition)                                                            \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);   \
      std::abort();                                                                         \
    }                                                                                       \
  } while (false)

namespace qm::testsupport {

struct IndexProbe {
  std::int32_t index;
  bool valid;  // below the count
};

// A handful of indexes for a table of `count` entries, whatever its size:
// the first two, the middle, the last, then count itself, -1 and the
// extremes of the index type. A damaged file may declare any count, below
// zero too (an empty table): callers add and double declared 32-bit counts
// as std::int64_t, which holds every such sum.
template <std::integral Count>
std::vector<IndexProbe> indexProbes(Count declared) {
  const std::uint64_t count = std::cmp_less(declared, 0) ? 0 : static_cast<std::uint64_t>(declared);
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  std::vector<IndexProbe> probes;
  auto add = [&](std::int64_t index) {
    if (index < kMin || index > kMax) return;
    for (const auto& p : probes) {
      if (p.index == index) return;
    }
    const bool valid = index >= 0 && static_cast<std::uint64_t>(index) < count;
    probes.push_back({static_cast<std::int32_t>(index), valid});
  };
  if (count > 0) {
    add(0);
    add(1);
    add(static_cast<std::int64_t>(std::min<std::uint64_t>(count / 2, kMax)));
    add(static_cast<std::int64_t>(std::min<std::uint64_t>(count - 1, kMax)));
  }
  add(static_cast<std::int64_t>(std::min<std::uint64_t>(count, kMax)));
  add(-1);
  add(kMax);
  add(kMin);
  return probes;
}

}  // namespace qm::testsupport
