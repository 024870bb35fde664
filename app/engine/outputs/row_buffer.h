// The CSV row being gathered: cell texts by column, joined into one line when
// the row ends.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace qm::engine {

// Inserts `value` at `index` of `arr` (indexes from 0). With `grow` the array
// first gets one more, empty, element at its end. An index below the last
// one moves the elements from there on one place up; an index beyond it
// extends the array with empty elements. Throws std::out_of_range for a
// negative index, leaving the array as it was.
template <typename T>
void ArrayInsert(std::vector<T>& arr, std::int32_t index, std::type_identity_t<T> value, bool grow = true) {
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

// Element 0 is never written out. The empty state holds two empty elements
// (0 and 1): a row that starts at column 1 pushes that empty element along
// behind its values, so its line ends with one list separator.
//
// The elements are places in one text that holds the row's cell texts one
// after another, so a row costs no allocation once the buffer has grown.
class RowBuffer {
 public:
  RowBuffer() { reset(); }

  void reset();
  // Inserts at its column the text that `write` appends to the string it is
  // given; the buffer always grows by one element.
  template <typename WriteText>
  void insert(std::int32_t column, WriteText&& write) {
    const std::size_t start = text_.size();
    write(text_);
    try {
      ArrayInsert(cells_, column, Cell{start, text_.size() - start});
    } catch (...) {
      text_.resize(start);
      throw;
    }
  }
  // Appends elements 1 to the last to `line`, each behind the separator,
  // without the first separator when it is one character; the buffer is
  // then reset.
  void appendLine(std::string_view listSeparator, std::string& line);

 private:
  struct Cell {
    std::size_t offset = 0;
    std::size_t length = 0;
  };

  std::string text_;
  std::vector<Cell> cells_;
};

}  // namespace qm::engine
