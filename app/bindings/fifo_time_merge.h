// The rows of a table whose channels lie in FIFOs of their own intervals and
// start times: every sample of every FIFO in one row, rows in time order,
// one row for a time that several FIFOs share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qm::bindings {

// The sample times of one FIFO in milliseconds, in the FIFO's own order.
using FifoTimes = std::span<const std::int64_t>;

// Per row, per FIFO: the index of the FIFO's sample taken at the row's time.
class MergedRows {
 public:
  explicit MergedRows(std::size_t fifos) : fifos_(fifos) {}

  std::size_t fifos() const { return fifos_; }
  std::size_t rows() const { return fifos_ == 0 ? 0 : cells_.size() / fifos_; }
  // Nothing when the FIFO has no sample at the row's time.
  std::optional<std::size_t> sample(std::size_t row, std::size_t fifo) const {
    const std::size_t index = cells_[row * fifos_ + fifo];
    return index == kNone ? std::nullopt : std::optional<std::size_t>(index);
  }
  // A new row without samples; `take` fills it.
  void addRow() { cells_.resize(cells_.size() + fifos_, kNone); }
  void take(std::size_t fifo, std::size_t index) { cells_[cells_.size() - fifos_ + fifo] = index; }

 private:
  static constexpr std::size_t kNone = SIZE_MAX;
  std::size_t fifos_;
  std::vector<std::size_t> cells_;  // row after row, one cell per FIFO
};

// Each row takes the smallest head time among the FIFOs' next samples and
// the head of every FIFO whose head has that time. A FIFO is never reordered:
// a time that goes backward stays behind the samples stored before it, so a
// FIFO's own order wins over time order, and two samples of one FIFO never
// share a row.
MergedRows mergeFifoTimes(std::span<const FifoTimes> fifos);

}  // namespace qm::bindings
