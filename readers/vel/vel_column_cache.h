// Every value column of the ring, decoded in one pass over the file. A
// caller reads a file column by column; without it each column would read
// every record again.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "readers/common/byte_source.h"
#include "readers/vel/vel_ring.h"

namespace qm::readers::vel {

class ColumnCache {
 public:
  // Beyond this the columns are read from the file instead.
  static constexpr std::uint64_t kMostBytes = std::uint64_t{256} << 20;

  struct Column {
    std::uint64_t valueOffset;  // within a record
    std::uint32_t width;        // 2 or 4 bytes
  };

  // Decodes `columns` from every record that lies whole inside the file;
  // false, leaving the cache empty, when they would take more than
  // `mostBytes` or a read fails.
  bool build(const ByteSource& source, const RingGeometry& ring, std::span<const Column> columns,
             std::uint64_t mostBytes = kMostBytes);

  // As readColumn, from the cache: the values of a column for the records
  // start .. start + count - 1, stopping at the first record cut off by the
  // end of the file.
  ColumnRead read(std::size_t column, std::uint64_t start, std::uint64_t count, void* values) const;

 private:
  RingGeometry ring_{};
  std::uint64_t slots_ = 0;
  std::vector<std::uint32_t> widths_;
  std::vector<std::vector<std::uint8_t>> columns_;  // host-order values in slot order
};

}  // namespace qm::readers::vel
