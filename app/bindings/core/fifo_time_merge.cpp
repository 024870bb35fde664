/*
 * Finds the smallest pending head time, then collects every FIFO whose head equals it.
 */
#include "app/bindings/core/fifo_time_merge.h"

namespace qm::bindings {

bool nextMergedRow(std::span<const std::optional<std::int64_t>> heads, std::vector<std::size_t>& taking) {
  taking.clear();
  std::optional<std::int64_t> smallest;
  for (const auto& head : heads) {
    if (head && (!smallest || *head < *smallest)) smallest = head;
  }
  if (!smallest) return false;
  for (std::size_t f = 0; f < heads.size(); ++f) {
    // Heads {5, none, 3, 3} give taking {2, 3}.
    if (heads[f] == smallest) taking.push_back(f);
  }
  return true;
}

}  // namespace qm::bindings
