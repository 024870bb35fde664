// The CSV row being gathered: cell texts by column, joined into one line when
// the row ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm::engine {

// Inserts `value` at `index` of `arr` (indexes from 0). With `grow` the array
// first gets one more, empty, element at its end. An index below the last
// one moves the elements from there on one place up; an index beyond it
// extends the array with empty elements. Throws std::out_of_range for a
// negative index, leaving the array as it was.
void ArrayInsert(std::vector<std::string>& arr, std::int32_t index, std::string value, bool grow = true);

// Element 0 is never written out. The empty state holds two empty elements
// (0 and 1): a row that starts at column 1 pushes that empty element along
// behind its values, so its line ends with one list separator.
class RowBuffer {
 public:
  RowBuffer() { reset(); }

  void reset();
  // The value at its column; the buffer always grows by one element.
  void insert(std::int32_t column, std::string value) { ArrayInsert(cells_, column, std::move(value)); }
  // Elements 1 to the last, each behind the separator, without the first
  // character when that is the separator itself; the buffer is then reset.
  void takeLine(std::string_view listSeparator, std::string& line);

 private:
  std::vector<std::string> cells_;
};

}  // namespace qm::engine
