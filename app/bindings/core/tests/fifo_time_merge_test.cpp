// Merging the sample times of several FIFOs into rows.
#include "app/bindings/core/fifo_time_merge.h"

#include <gtest/gtest.h>

namespace qm::bindings {
namespace {

using Times = std::vector<std::int64_t>;
// Per row, per FIFO: the sample index, -1 for none.
using Rows = std::vector<std::vector<int>>;

// Drives the merge over whole FIFOs, each sample joining a row once.
Rows merged(const std::vector<Times>& fifos) {
  // next[f] is the index of FIFO f's first sample not yet placed; heads holds that sample's time,
  // or nullopt once the FIFO is used up.
  std::vector<std::size_t> next(fifos.size(), 0);
  std::vector<std::optional<std::int64_t>> heads(fifos.size());
  std::vector<std::size_t> taking;
  Rows actual;
  for (;;) {
    for (std::size_t f = 0; f < fifos.size(); ++f) {
      heads[f] = next[f] < fifos[f].size() ? std::optional(fifos[f][next[f]]) : std::nullopt;
    }
    // nextMergedRow writes into taking the FIFOs whose heads form the next row; false ends the
    // merge with the rows so far.
    if (!nextMergedRow(heads, taking)) return actual;
    actual.emplace_back(fifos.size(), -1);
    // Each taking FIFO gives its head's index to the row and advances, so each sample joins
    // exactly one row; the other FIFOs stay -1.
    for (const std::size_t f : taking) actual.back()[f] = static_cast<int>(next[f]++);
  }
}

TEST(FifoTimeMerge, RowsStandAtTheUnionOfTheTimes) {
  struct Case {
    const char* label;
    std::vector<Times> fifos;
    Rows expected;
  };
  // Each expected row lists, per FIFO, a sample index or -1. For example, in the second case time
  // 1000 is index 1 of FIFO 0 and index 0 of FIFO 1, so they form row {1, 0}.
  const Case cases[] = {
      {"one FIFO: one row per sample, equal times included", {{0, 1000, 1000, 3000}}, {{0}, {1}, {2}, {3}}},
      {"1000 ms and 500 ms from a later start: shared times are one row",
       {{0, 1000, 2000}, {1000, 1500, 2000, 2500}},
       {{0, -1}, {1, 0}, {-1, 1}, {2, 2}, {-1, 3}}},
      {"FIFOs that never meet", {{5, 6}, {1, 2}}, {{-1, 0}, {-1, 1}, {0, -1}, {1, -1}}},
      {"a backward time stays in its FIFO's order",
       {{0, 1000, 2000, 3000}, {1000, 1500, 500, 2000}},
       {{0, -1}, {1, 0}, {-1, 1}, {-1, 2}, {2, 3}, {3, -1}}},
      {"equal times in one FIFO take a row each, the other FIFO joins the first",
       {{1000, 1000}, {1000}},
       {{0, 0}, {1, -1}}},
      {"an empty FIFO adds no rows", {{}, {7}}, {{-1, 0}}},
      {"three FIFOs meeting at one time", {{10}, {10}, {10}}, {{0, 0, 0}}},
      {"no FIFO", {}, {}},
  };
  // SCOPED_TRACE adds the case label to any failure, so one loop checks every case separately.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.expected, merged(c.fifos));
  }
}

}  // namespace
}  // namespace qm::bindings
