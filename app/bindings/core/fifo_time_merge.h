// The rows of a table whose channels lie in FIFOs of their own intervals and
// start times: every sample of every FIFO in one row, rows in time order,
// one row for a time that several FIFOs share. Driven row by row, so that the
// FIFOs' samples can be read block by block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qm::bindings {

// `heads` holds, per FIFO, the time (ms) of its next sample not yet in a
// row, nothing when it has none left. The next row takes the smallest of
// these times and the next sample of every FIFO whose next sample has that
// time: their indexes go to `taking`, in FIFO order. False when no FIFO has a
// sample left.
//
// A FIFO is never reordered: a time that goes backward stays behind the
// samples stored before it, so a FIFO's own order wins over time order, and
// two samples of one FIFO never share a row.
bool nextMergedRow(std::span<const std::optional<std::int64_t>> heads, std::vector<std::size_t>& taking);

}  // namespace qm::bindings
