/*
 * Fills the cache in one sequential pass over the ring slots. It reads up to about 256 KiB of
 * whole records at a time and uses storeValue to scatter each column's value into that column's
 * own slot-indexed buffer. read then serves a column through walkRecords, copying straight from
 * those buffers. The cache's fields are assigned only after every chunk has been read.
 */
#include "readers/vel/vel_column_cache.h"

#include <cstring>

namespace qm::readers::vel {
namespace {

constexpr std::uint64_t kChunkBytes = 256 * 1024;

}  // namespace

bool ColumnCache::build(const ByteSource& source, const RingGeometry& ring, std::span<const Column> columns,
                        std::uint64_t mostBytes) {
  const std::uint64_t slots = wholeSlots(ring, source.size());
  std::uint64_t bytesPerSlot = 0;
  for (const Column& c : columns) bytesPerSlot += c.width;
  // The budget test divides instead of multiplying, so slots * bytesPerSlot cannot overflow. With
  // no columns the test is skipped.
  if (bytesPerSlot > 0 && slots > mostBytes / bytesPerSlot) return false;

  std::vector<std::vector<std::uint8_t>> decoded(columns.size());
  for (std::size_t j = 0; j < columns.size(); ++j)
    decoded[j].resize(static_cast<std::size_t>(slots * columns[j].width));
  const std::uint64_t size = ring.recordSize;
  // This is the chunk size in records. A 4096-byte record gives 64, and a record over 256 KiB
  // still gives 1. recordSize must not be 0.
  const std::uint64_t chunk = std::max<std::uint64_t>(1, kChunkBytes / size);
  // The buffer holds the smaller of one chunk and the whole ring.
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min(slots, chunk) * size));
  // Slot by slot, in the order the records lie in the file.
  for (std::uint64_t slot = 0; slot < slots;) {
    const std::uint64_t n = std::min(chunk, slots - slot);
    if (!source.read(ring.dataOffset + slot * size, {buffer.data(), static_cast<std::size_t>(n * size)}))
      return false;
    for (std::size_t j = 0; j < columns.size(); ++j) {
      const Column& c = columns[j];
      for (std::uint64_t k = 0; k < n; ++k) {
        // Value k of this chunk goes to index slot + k of the column buffer, in host order.
        storeValue(buffer.data() + k * size + c.valueOffset, c.width, decoded[j].data(), slot + k);
      }
    }
    slot += n;
  }
  ring_ = ring;
  slots_ = slots;
  widths_.clear();
  for (const Column& c : columns) widths_.push_back(c.width);
  columns_ = std::move(decoded);
  return true;
}

ColumnRead ColumnCache::read(std::size_t column, std::uint64_t start, std::uint64_t count, void* values) const {
  // `column` must be below the number of columns of the last successful build.
  const std::uint32_t width = widths_[column];
  const std::uint8_t* stored = columns_[column].data();
  return walkRecords(
      ring_, slots_, start, count, count, [&](std::uint64_t slot, std::uint64_t first, std::uint64_t n) {
        // With a null `values`, the records are only walked and the result is still returned.
        if (values)
          std::memcpy(static_cast<std::uint8_t*>(values) + first * width, stored + slot * width, n * width);
        return true;
      });
}

}  // namespace qm::readers::vel
