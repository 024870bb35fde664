/*
 * Merges the FIFOs' sample times into rows by repeatedly taking the smallest head time and
 * advancing every FIFO whose head equals it, until all are used up. For example, FIFOs of 0,10 and
 * 0,5 give rows at 0, 5 and 10.
 */
#include "app/bindings/fifo_time_merge.h"

namespace qm::bindings {

MergedRows mergeFifoTimes(std::span<const FifoTimes> fifos) {
  MergedRows rows(fifos.size());
  std::vector<std::size_t> next(fifos.size(), 0);  // per FIFO: its first sample not yet in a row
  for (;;) {
    std::optional<std::int64_t> smallest;
    for (std::size_t f = 0; f < fifos.size(); ++f) {
      if (next[f] < fifos[f].size() && (!smallest || fifos[f][next[f]] < *smallest)) smallest = fifos[f][next[f]];
    }
    if (!smallest) return rows;
    rows.addRow();
    for (std::size_t f = 0; f < fifos.size(); ++f) {
      if (next[f] < fifos[f].size() && fifos[f][next[f]] == *smallest) rows.take(f, next[f]++);
    }
  }
}

}  // namespace qm::bindings
