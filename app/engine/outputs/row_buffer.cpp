/*
 * Keeps a row as slices of one text. reset() restores the two-element empty state, and
 * appendLine() joins elements 1 onward before resetting, so each row starts fresh.
 */
#include "app/engine/outputs/row_buffer.h"

namespace qm::engine {
namespace {

constexpr std::size_t kEmptyStateSize = 2;

}  // namespace

void RowBuffer::reset() {
  text_.clear();
  cells_.assign(kEmptyStateSize, Cell{});
}

void RowBuffer::appendLine(std::string_view listSeparator, std::string& line) {
  // Reserves for the worst case of one separator before every cell.
  line.reserve(line.size() + text_.size() + cells_.size() * listSeparator.size());
  const auto cellText = [this](const Cell& cell) { return std::string_view(text_).substr(cell.offset, cell.length); };
  // Only a one-character separator is ever dropped from the front.
  if (listSeparator.size() == 1) {
    // With cells [_, "a", "b"], "," gives "a,b", while ";;" takes the other branch and gives
    // ";;a;;b".
    line += cellText(cells_[1]);
    for (std::size_t i = 2; i < cells_.size(); ++i) {
      line.push_back(listSeparator.front());
      line += cellText(cells_[i]);
    }
  } else {
    for (std::size_t i = 1; i < cells_.size(); ++i) {
      line += listSeparator;
      line += cellText(cells_[i]);
    }
  }
  reset();
}

}  // namespace qm::engine
