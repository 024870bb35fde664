// The ring of data records: where each record of the oldest-first order
// lies, which records lie whole inside the file, and one column of values
// read straight from the file in blocks of whole records.
#pragma once

#include <algorithm>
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

// The number of slots, from slot 0, that lie whole inside a file of `fileSize` bytes.
std::uint64_t wholeSlots(const RingGeometry& ring, std::uint64_t fileSize);

// Walks the records start .. start + count - 1 (0 = the oldest kept record)
// as runs of consecutive slots of at most `most` records, calling
// take(firstSlot, firstIndexInRun, n) for each; stops at the first record
// whose slot is not below `readableSlots`, or when `take` returns false.
template <typename Take>
ColumnRead walkRecords(const RingGeometry& ring, std::uint64_t readableSlots, std::uint64_t start,
                       std::uint64_t count, std::uint64_t most, Take take) {
  std::uint64_t done = 0;
  while (done < count) {
    // Record k of the oldest-first order sits in slot (oldest + k) mod kept.
    const std::uint64_t slot = (ring.oldestSlot + start + done) % ring.recordsKept;
    const std::uint64_t run = std::min({count - done, ring.recordsKept - slot, most});
    const std::uint64_t whole = slot < readableSlots ? std::min(run, readableSlots - slot) : 0;
    if (whole > 0 && !take(slot, done, whole)) return {done, false};
    done += whole;
    if (whole < run) return {done, false};
  }
  return {done, true};
}

// Stores the big-endian signed value of `width` bytes (2 or 4) at `bytes` as
// entry `index` of a std::int16_t[] or std::int32_t[].
void storeValue(const std::uint8_t* bytes, std::uint32_t width, void* values, std::uint64_t index);

// The values of `width` bytes at `valueOffset` within the records with
// index start .. start + count - 1, read from the file, into `values` (null:
// only counted). The caller keeps the run inside the ring and the value
// inside the record.
ColumnRead readColumn(const ByteSource& source, const RingGeometry& ring, std::uint64_t start, std::uint64_t count,
                      std::uint64_t valueOffset, std::uint32_t width, void* values);

}  // namespace qm::readers::vel
