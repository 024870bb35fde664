/*
 * Reads one value column out of the ring of fixed-size records that follows a file's data offset.
 * wholeSlots limits the walk to slots the file really holds. readColumn reads records in chunks of
 * about 64 KiB through walkRecords, and storeValue turns each big-endian value into a native 16-
 * or 32-bit integer at its place in the caller's buffer.
 */
#include "readers/vel/vel_ring.h"

#include <cstring>
#include <vector>

namespace qm::readers::vel {
namespace {

constexpr std::uint64_t kChunkBytes = 64 * 1024;

}  // namespace

std::uint64_t wholeSlots(const RingGeometry& ring, std::uint64_t fileSize) {
  // With data offset 512, record size 64 and a 1182-byte file there are 10 whole slots, capped by
  // recordsKept; a trailing partial record is not counted.
  if (fileSize <= ring.dataOffset) return 0;
  return std::min(ring.recordsKept, (fileSize - ring.dataOffset) / ring.recordSize);
}

void storeValue(const std::uint8_t* bytes, std::uint32_t width, void* values, std::uint64_t index) {
  // The output is written with memcpy, so the caller's buffer need not be aligned. Any width other
  // than 2 is read as four bytes.
  std::uint8_t* at = static_cast<std::uint8_t*>(values) + index * width;
  if (width == 2) {
    const auto v = static_cast<std::int16_t>((bytes[0] << 8) | bytes[1]);
    std::memcpy(at, &v, sizeof v);
  } else {
    const std::uint32_t u = (static_cast<std::uint32_t>(bytes[0]) << 24) |
                            (static_cast<std::uint32_t>(bytes[1]) << 16) |
                            (static_cast<std::uint32_t>(bytes[2]) << 8) | bytes[3];
    const auto v = static_cast<std::int32_t>(u);
    std::memcpy(at, &v, sizeof v);
  }
}

ColumnRead readColumn(const ByteSource& source, const RingGeometry& ring, std::uint64_t start, std::uint64_t count,
                      std::uint64_t valueOffset, std::uint32_t width, void* values) {
  const std::uint64_t size = ring.recordSize;
  // Records per chunk, at least one even for records over 64 KiB; a 100-byte record gives 655
  // records per read.
  const std::uint64_t chunk = std::max<std::uint64_t>(1, kChunkBytes / size);
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min(count, chunk) * size));
  return walkRecords(
      ring, wholeSlots(ring, source.size()), start, count, chunk,
      [&](std::uint64_t slot, std::uint64_t first, std::uint64_t n) {
        if (!source.read(ring.dataOffset + slot * size, {buffer.data(), static_cast<std::size_t>(n * size)})) {
          return false;
        }
        // With a null values buffer the records are still read, but nothing is stored.
        if (values) {
          for (std::uint64_t k = 0; k < n; ++k) {
            storeValue(buffer.data() + k * size + valueOffset, width, values, first + k);
          }
        }
        return true;
      });
}

}  // namespace qm::readers::vel
