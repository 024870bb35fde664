#include "readers/vel/vel_ring.h"

#include <algorithm>
#include <vector>

namespace qm::readers::vel {
namespace {

constexpr std::uint64_t kChunkBytes = 64 * 1024;

void store(const std::uint8_t* record, std::uint32_t width, void* values, std::uint64_t i) {
  if (width == 2) {
    static_cast<std::int16_t*>(values)[i] = static_cast<std::int16_t>((record[0] << 8) | record[1]);
  } else {
    const std::uint32_t v = (static_cast<std::uint32_t>(record[0]) << 24) |
                            (static_cast<std::uint32_t>(record[1]) << 16) |
                            (static_cast<std::uint32_t>(record[2]) << 8) | record[3];
    static_cast<std::int32_t*>(values)[i] = static_cast<std::int32_t>(v);
  }
}

}  // namespace

ColumnRead readColumn(const ByteSource& source, const RingGeometry& ring, std::uint64_t start, std::uint64_t count,
                      std::uint64_t valueOffset, std::uint32_t width, void* values) {
  const std::uint64_t size = ring.recordSize;
  const std::uint64_t chunk = std::max<std::uint64_t>(1, kChunkBytes / size);
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min(count, chunk) * size));
  const std::uint64_t fileSize = source.size();
  std::uint64_t done = 0;
  while (done < count) {
    // Record k of the oldest-first order sits in slot (oldest + k) mod kept.
    const std::uint64_t slot = (ring.oldestSlot + start + done) % ring.recordsKept;
    const std::uint64_t run = std::min({count - done, ring.recordsKept - slot, chunk});
    const std::uint64_t at = ring.dataOffset + slot * size;
    const std::uint64_t whole = at >= fileSize ? 0 : std::min(run, (fileSize - at) / size);
    if (whole > 0 && !source.read(at, {buffer.data(), static_cast<std::size_t>(whole * size)})) {
      return {done, false};
    }
    if (values) {
      for (std::uint64_t k = 0; k < whole; ++k)
        store(buffer.data() + k * size + valueOffset, width, values, done + k);
    }
    done += whole;
    if (whole < run) return {done, false};
  }
  return {done, true};
}

}  // namespace qm::readers::vel
