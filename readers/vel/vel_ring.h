// The ring of data records: one column of values read oldest first, in
// blocks of whole records, stopping where the file ends.
#pragma once

#include <cstdint>

#include "readers/common/byte_source.h"

namespace qm::readers::vel {

struct RingGeometry {
  std::uint64_t dataOffset;
  std::uint64_t recordSize;   // above 0
  std::uint64_t recordsKept;  // above 0
  std::uint64_t oldestSlot;   // below recordsKept
};

struct ColumnRead {
  std::uint64_t values;  // values stored
  bool complete;         // false: the file ends (or a read failed) before the run does
};

// The big-endian signed values of `width` bytes (2 or 4) at `valueOffset`
// within the records with index start .. start + count - 1 (0 = the oldest
// kept record), into std::int16_t[] or std::int32_t[] `values` (null: only
// counted). The caller keeps the run inside the ring and the value inside
// the record. Only whole records before the end of the file are read.
ColumnRead readColumn(const ByteSource& source, const RingGeometry& ring, std::uint64_t start, std::uint64_t count,
                      std::uint64_t valueOffset, std::uint32_t width, void* values);

}  // namespace qm::readers::vel
