#include "app/engine/row_buffer.h"

#include <algorithm>
#include <stdexcept>

namespace qm::engine {
namespace {

constexpr std::size_t kEmptyStateSize = 2;

}  // namespace

void ArrayInsert(std::vector<std::string>& arr, std::int32_t index, std::string value, bool grow) {
  if (index < 0) throw std::out_of_range("ArrayInsert: index " + std::to_string(index) + " below 0");
  if (grow) arr.emplace_back();
  const auto at = static_cast<std::size_t>(index);
  if (arr.empty() || at > arr.size() - 1) {
    arr.resize(at + 1);
  } else {
    // The elements from `at` move up one place; the last one is dropped.
    std::move_backward(arr.begin() + static_cast<std::ptrdiff_t>(at), arr.end() - 1, arr.end());
  }
  arr[at] = std::move(value);
}

void RowBuffer::reset() {
  cells_.resize(kEmptyStateSize);
  for (auto& cell : cells_) cell.clear();
}

void RowBuffer::takeLine(std::string_view listSeparator, std::string& line) {
  line.clear();
  // Only a one-character separator is ever dropped from the front.
  const bool dropFirst = listSeparator.size() == 1;
  for (std::size_t i = 1; i < cells_.size(); ++i) {
    if (i > 1 || !dropFirst) line += listSeparator;
    line += cells_[i];
  }
  reset();
}

}  // namespace qm::engine
